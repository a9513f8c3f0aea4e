#include "core/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace qadrex;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(QStringLiteral("qadrex.ini")); }

    void writeRaw(const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readRaw() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedOnWrite) {
    IniFile ini(path());
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("last", "name", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("last", "protocol", 7), 7);
    EXPECT_TRUE(ini.readBool("autojc", "enabled", true));
    EXPECT_TRUE(ini.keys("ck").isEmpty());
    EXPECT_TRUE(ini.writeString("last", "name", QStringLiteral("上海仓")));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(readRaw(), QStringLiteral("[last]\nname=上海仓\n").toUtf8());
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    writeRaw("[Last]\r\nName = alpha \r\nIP=\"1.2.3.4\"\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("LAST", "name", "x"), "alpha");
    EXPECT_EQ(ini.readString("last", "ip", "x"), "1.2.3.4");
    EXPECT_TRUE(ini.valueExists("lAsT", "NAME"));
    EXPECT_TRUE(ini.sectionExists("LAST"));
    ASSERT_TRUE(ini.writeString("LAST", "NAME", "beta"));
    EXPECT_EQ(readRaw(), QByteArray("[Last]\r\nName=beta\r\nIP=\"1.2.3.4\"\r\n"));
}

TEST_F(IniFileTest, OneWriteChangesOnlyItsLine) {
    const QByteArray before = "; settings\n[rq]\njc=3\ncc=5\n\n[autojc]\nenabled=0\ntime=60\n# odd line\n";
    writeRaw(before);
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("rq", "cc", "9"));
    QByteArray expected = before;
    expected.replace("cc=5", "cc=9");
    EXPECT_EQ(readRaw(), expected);

    // a new key joins its section ahead of the blank line
    ASSERT_TRUE(ini.writeInteger("rq", "extra", 12));
    expected.replace("cc=9\n\n", "cc=9\nextra=12\n\n");
    EXPECT_EQ(readRaw(), expected);

    // a new section goes to the end
    ASSERT_TRUE(ini.writeBool("autocc", "enabled", true));
    expected += "[autocc]\nenabled=1\n";
    EXPECT_EQ(readRaw(), expected);
}

TEST_F(IniFileTest, KeepsFileWithoutFinalLineBreakIntact) {
    writeRaw("[a]\nx=1");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("a", "y", "2"));
    EXPECT_EQ(readRaw(), QByteArray("[a]\nx=1\ny=2\n"));
    writeRaw("[a]\nx=1");
    ASSERT_TRUE(ini.writeString("b", "z", "3"));
    EXPECT_EQ(readRaw(), QByteArray("[a]\nx=1\n[b]\nz=3\n"));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    writeRaw("[s]\nn=42\nneg=-3\nhex=0x1F\nbad=abc\non=1\noff=0\nodd=5\nempty=\n");
    IniFile ini(path());
    const std::tuple<const char*, int> ints[] = {{"n", 42},   {"neg", -3},   {"hex", 31},
                                                 {"bad", 99}, {"empty", 99}, {"none", 99}};
    for (const auto& [key, expected] : ints) {
        EXPECT_EQ(ini.readInteger("s", key, 99), expected) << key;
    }
    EXPECT_TRUE(ini.readBool("s", "on", false));
    EXPECT_FALSE(ini.readBool("s", "off", true));
    EXPECT_TRUE(ini.readBool("s", "odd", false)); // any non-zero integer is true
    EXPECT_TRUE(ini.readBool("s", "bad", true));
    EXPECT_EQ(ini.readString("s", "empty", "dflt"), ""); // present but empty is not missing
}

TEST_F(IniFileTest, ListsKeysAndSections) {
    writeRaw("[ck]\nlast=\n上海=\n宁波=\n[上海]\nip=1.2.3.4\n[ck2]\nq=1\n");
    IniFile ini(path());
    EXPECT_EQ(ini.keys("CK"), QStringList({"last", QStringLiteral("上海"), QStringLiteral("宁波")}));
    EXPECT_EQ(ini.sections(), QStringList({"ck", QStringLiteral("上海"), "ck2"}));
    EXPECT_EQ(ini.readString(QStringLiteral("上海"), "IP", ""), "1.2.3.4");
}

TEST_F(IniFileTest, ValuesCannotInjectLines) {
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("last", "ip", "1.2.3.4\n[evil]\nx=1"));
    EXPECT_FALSE(ini.sectionExists("evil"));
    EXPECT_EQ(ini.readString("last", "ip", ""), "1.2.3.4 [evil] x=1");
    EXPECT_FALSE(ini.writeString("last", "", "v"));
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
    writeRaw("[a]\nx=1\ny=2\n[b]\nz=3\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.deleteKey("A", "X"));
    EXPECT_EQ(readRaw(), QByteArray("[a]\ny=2\n[b]\nz=3\n"));
    ASSERT_TRUE(ini.eraseSection("a"));
    EXPECT_EQ(readRaw(), QByteArray("[b]\nz=3\n"));
    EXPECT_TRUE(ini.deleteKey("none", "x"));
}

TEST_F(IniFileTest, WriteReplacesTheFileInOneStep) {
    writeRaw("[a]\nx=old\n");
    // A reader holding the old file keeps seeing it whole: the new content arrives by rename,
    // never by truncating and rewriting the file in place.
    QFile held(path());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    IniFile ini(path());
    ASSERT_TRUE(ini.writeString("a", "x", "new"));
    EXPECT_EQ(held.readAll(), QByteArray("[a]\nx=old\n"));
    EXPECT_EQ(readRaw(), QByteArray("[a]\nx=new\n"));
    EXPECT_TRUE(m_dir.isValid());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"qadrex.ini"})); // no temporary left
}

TEST_F(IniFileTest, FailedWriteLeavesOldFileIntact) {
    // The file sits in a folder that vanishes: the write fails and reports it.
    IniFile missing(m_dir.filePath(QStringLiteral("gone/qadrex.ini")));
    EXPECT_FALSE(missing.writeString("a", "x", "1"));
    EXPECT_FALSE(missing.createIfMissing());

    // A directory where the file should be: nothing is written over it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("qadrex.ini")));
    IniFile blocked(path());
    EXPECT_FALSE(blocked.writeString("a", "x", "1"));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// Lets no file of this process grow beyond limit bytes while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

TEST_F(IniFileTest, WriteThatFailsMidwayKeepsOldFile) {
    const QByteArray before = "[last]\nname=old\n";
    writeRaw(before);
    IniFile ini(path());
    {
        // The disk "fills up" part of the way through the new content.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        FileSizeLimit limit(4096);
        EXPECT_FALSE(ini.writeString("last", "name", QString(8192, QLatin1Char('x'))));
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(readRaw(), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"qadrex.ini"})); // no temporary left
}

TEST_F(IniFileTest, KillMidWriteKeepsOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray before = "[last]\nname=old\n";
    writeRaw(before);
    const QString file = path();
    // The writing process is killed by the system in the middle of writing the new content.
    const auto writeAndDie = [&file] {
        rlimit noCore{};
        setrlimit(RLIMIT_CORE, &noCore);
        FileSizeLimit limit(4096);
        IniFile(file).writeString("last", "name", QString(8192, QLatin1Char('x')));
        std::_Exit(0);
    };
    EXPECT_EXIT(writeAndDie(), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(readRaw(), before);
    EXPECT_EQ(IniFile(file).readString("last", "name", ""), "old");
}

TEST_F(IniFileTest, CreateIfMissingMakesEmptyFileOnce) {
    IniFile ini(path());
    EXPECT_TRUE(ini.createIfMissing());
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(readRaw(), QByteArray());
    ASSERT_TRUE(ini.writeString("a", "x", "1"));
    EXPECT_TRUE(ini.createIfMissing());
    EXPECT_EQ(ini.readString("a", "x", ""), "1");
}

TEST_F(IniFileTest, ToleratesByteOrderMark) {
    writeRaw("\xEF\xBB\xBF[last]\nname=x\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("last", "name", ""), "x");
    ASSERT_TRUE(ini.writeString("last", "name", "y"));
    EXPECT_EQ(readRaw(), QByteArray("\xEF\xBB\xBF[last]\nname=y\n"));
}

} // namespace
