#include "core/fileversion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

TEST(FileVersionTest, ReadsTheMarkerOfThisExecutable) {
    EXPECT_EQ(ProgramFileVersion(), QStringLiteral(QADREX_FILE_VERSION));
    EXPECT_EQ(FileVersionOf(QStringLiteral("/proc/self/exe")), QStringLiteral(QADREX_FILE_VERSION));
}

TEST(FileVersionTest, IgnoresBareNeedlesAndMalformedVersions) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray prefix(kVersionMarkerPrefix);
    struct Case {
        QByteArray content;
        const char* expected;
    };
    const Case cases[] = {
        {QByteArray("no marker at all"), ""},
        {QByteArray(), ""},
        {prefix + QByteArray(1, '\0'), ""}, // the needle as it sits in the reader's own code
        {prefix + "1.2.3]", ""},
        {prefix + "1.2.3.4", ""},
        {prefix + "1.2.3.x]", ""},
        {prefix + "1.2.3.4.5]", ""},
        {QByteArray("\x7f"
                    "ELF") +
             prefix + QByteArray(1, '\0') + "junk" + prefix + "2.10.0.33]tail",
         "2.10.0.33"},
        {prefix + prefix + "7.0.0.1]", "7.0.0.1"},
        {prefix + "123456.1.1.1]", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = writeFile(dir, QStringLiteral("f%1").arg(i++), c.content);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(FileVersionOf(path), QString(c.expected)) << c.content.toStdString();
    }
}

TEST(FileVersionTest, ServerVersionTextsNameTheProgramVersion) {
    const struct {
        const char* text;
        bool names;
    } cases[] = {
        {"1.0.0.2", true},   // dotted, as in the update table
        {"1.00.0.02", true}, // the same numbers
        {"0.02", true},      // the short form the program shows and sends
        {" 0.02 ", true},    // blanks around do not count
        {"1.0.0.3", false},  {"0.03", false}, {"", false}, {"1.0.0", false}, {"1.0.0.x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamesProgramVersion(QString::fromLatin1(c.text), QStringLiteral("1.0.0.2")), c.names)
            << c.text;
    }
    EXPECT_FALSE(NamesProgramVersion(QStringLiteral("0.02"), QString()));
}

TEST(FileVersionTest, MissingFileHasNoVersion) {
    EXPECT_EQ(FileVersionOf(QStringLiteral("/nonexistent/qadrex_q")), QString());
}

} // namespace
