#include "core/processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

// Waits for a condition that another process brings about; fails only after a generous limit.
template <typename Condition> bool eventually(Condition condition, int limitMs = 60000) {
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

TEST(ShellQuoteTest, SingleQuotesEverything) {
    EXPECT_EQ(ShellQuote("/a b/c"), "'/a b/c'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote("$(rm -rf x);`y`"), "'$(rm -rf x);`y`'");
    EXPECT_EQ(ShellQuote(""), "''");
}

TEST(KillSelfTest, EndsAtOnceWithMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(KillSelf(), ::testing::ExitedWithCode(255), "");
}

class ProcessFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A quote and a blank in the folder name prove the paths are quoted safely.
        m_folder = m_dir.filePath(QStringLiteral("it's a dir"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    void TearDown() override {
        for (QProcess* p : m_processes) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }

    // Starts a copy of sleep under the given name in the folder.
    QProcess* startSleeper(const QString& name) {
        const QString program = m_folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(program)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
        }
        auto* process = new QProcess;
        m_processes.append(process);
        process->start(program, {QStringLiteral("600")});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    QList<QProcess*> m_processes;
};

TEST_F(ProcessFolderTest, KillProcessesByNameCountsAndEnds) {
    const QString name = QStringLiteral("qadrexSleeper%1").arg(QCoreApplication::applicationPid());
    QProcess* a = startSleeper(name);
    QProcess* b = startSleeper(name);
    EXPECT_EQ(KillProcessesByName(name.toUpper(), false), 2);
    EXPECT_EQ(KillProcessesByName(m_folder + QLatin1Char('/') + name, false), 2); // whole path
    EXPECT_EQ(KillProcessesByName(QStringLiteral("noSuchProgramHere"), true), 0);
    EXPECT_EQ(KillProcessesByName(QString(), true), 0);
    EXPECT_EQ(KillProcessesByName(name, true), 2);
    EXPECT_TRUE(a->waitForFinished(10000));
    EXPECT_TRUE(b->waitForFinished(10000));
    EXPECT_EQ(KillProcessesByName(name, false), 0);
}

TEST_F(ProcessFolderTest, ScheduleReplaceSwapsFileAfterExit) {
    const QString program = m_folder + QStringLiteral("/fakeprog");
    QProcess* running = startSleeper(QStringLiteral("fakeprog"));
    const QString newName = QStringLiteral("fake prog's.new");
    {
        QFile update(m_folder + QLatin1Char('/') + newName);
        ASSERT_TRUE(update.open(QIODevice::WriteOnly));
        update.write("#!/bin/sh\necho new version\n");
    }
    const QString script = m_folder + QStringLiteral("/_deleteme.sh");
    ASSERT_TRUE(ScheduleReplace(program, running->processId(), newName));
    ASSERT_TRUE(QFileInfo::exists(script));

    // While the program runs, nothing is replaced.
    QThread::msleep(300);
    EXPECT_EQ(QFileInfo(program).size(), QFileInfo(QStringLiteral("/bin/sleep")).size());

    running->kill();
    ASSERT_TRUE(running->waitForFinished(10000));
    ASSERT_TRUE(eventually([&] { return !QFileInfo::exists(script); })) << "the script did not finish";
    QFile replaced(program);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("#!/bin/sh\necho new version\n"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(m_folder + QLatin1Char('/') + newName));
}

TEST_F(ProcessFolderTest, ScheduleReplaceRefusesMissingOrForeignFiles) {
    const QString program = m_folder + QStringLiteral("/fakeprog");
    EXPECT_FALSE(ScheduleReplace(program, 12345, QStringLiteral("missing.new")));
    EXPECT_FALSE(ScheduleReplace(program, 12345, QStringLiteral("../x")));
    EXPECT_FALSE(ScheduleReplace(program, 12345, QString()));
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/_deleteme.sh")));
    EXPECT_FALSE(ScheduleSelfReplace(QStringLiteral("missing.new"))); // no application object
}

} // namespace
