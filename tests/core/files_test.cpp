#include "core/files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(FilesTest, FileSizeOf) {
    EXPECT_EQ(FileSizeOf(put("a", "12345")), 5);
    EXPECT_EQ(FileSizeOf(put("empty", "")), 0);
    EXPECT_EQ(FileSizeOf(m_dir.filePath("missing")), -1);
    EXPECT_EQ(FileSizeOf(m_dir.path()), -1);
}

TEST_F(FilesTest, ClearFolderKeepsSubFoldersUnlessRecursive) {
    put("work/a.txt", "a");
    put("work/.hidden", "h");
    put("work/sub/b.txt", "b");
    const QString work = m_dir.filePath("work/");
    EXPECT_TRUE(ClearFolder(work, false));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"sub"}));
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("work/sub/b.txt")));
    EXPECT_TRUE(ClearFolder(work, true));
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(work).exists());
    EXPECT_TRUE(ClearFolder(m_dir.filePath("nowhere"), true));
}

TEST_F(FilesTest, ClearFolderNeverFollowsLinks) {
    const QString keptFile = put("outside/keep.txt", "keep");
    put("outside/deeper/keep2.txt", "keep");
    put("work/x", "x");
    const QString work = m_dir.filePath("work");
    ASSERT_TRUE(QFile::link(m_dir.filePath("outside"), work + "/dirlink"));
    ASSERT_TRUE(QFile::link(keptFile, work + "/filelink"));
    EXPECT_TRUE(ClearFolder(work, true));
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(keptFile));
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("outside/deeper/keep2.txt")));
}

TEST_F(FilesTest, SaveResourceToFile) {
    const QString target = m_dir.filePath("out.sql");
    EXPECT_TRUE(SaveResourceToFile("sql1", "sql", target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("select 1;\n"));
    EXPECT_TRUE(SaveResourceToFile(":/sql/sql1", "", m_dir.filePath("out2.sql")));
    EXPECT_FALSE(SaveResourceToFile("nothing", "sql", m_dir.filePath("out3.sql")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("out3.sql")));
    EXPECT_FALSE(SaveResourceToFile("sql1", "sql", m_dir.filePath("no/such/dir/x")));
}

TEST_F(FilesTest, ReadTextFileDetectsByteOrderMarks) {
    struct Case {
        QByteArray content;
        int encoding;
        QByteArray rest;
    };
    const Case cases[] = {
        {QByteArray("\xFF\xFE"
                    "a\0",
                    4),
         1, QByteArray("a\0", 2)},
        {QByteArray("\xFE\xFF"
                    "\0a",
                    4),
         2, QByteArray("\0a", 2)},
        {"\xEF\xBB\xBF"
         "abc",
         3, "abc"},
        {"\xEF\xBBX"
         "abc",
         3, "abc"}, // the third byte is skipped whatever it is
        {"plain", 0, "plain"},
        {"p", 0, "p"},
        {"", 0, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        const TextFileContent got = ReadTextFile(put(QString("t%1").arg(i++), c.content));
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.encoding, c.encoding) << i;
        EXPECT_EQ(got.bytes, c.rest) << i;
    }
    EXPECT_FALSE(ReadTextFile(m_dir.filePath("missing")).ok);
}

TEST_F(FilesTest, ReadUnicodeFileSkipsMarkAndStopsAtZero) {
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = QStringLiteral("进仓A");
    for (const QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    }
    EXPECT_EQ(ReadUnicodeFile(put("u1", bytes)), text);
    EXPECT_EQ(ReadUnicodeFile(put("u2", bytes + QByteArray("\0\0B\0", 4))), text);
    EXPECT_EQ(ReadUnicodeFile(put("u3", bytes + "\x42")), text); // odd trailing byte ignored
    EXPECT_EQ(ReadUnicodeFile(put("u4", "")), "");
    EXPECT_EQ(ReadUnicodeFile(m_dir.filePath("missing")), "");
}

TEST_F(FilesTest, VariantToStreamWritesAtCurrentPosition) {
    QByteArray storage("0123456789");
    QBuffer buffer(&storage);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    buffer.seek(3);
    EXPECT_TRUE(VariantToStream("abc", buffer));
    EXPECT_EQ(storage, QByteArray("012abc6789"));
    EXPECT_TRUE(VariantToStream({}, buffer));
    QBuffer closed;
    EXPECT_FALSE(VariantToStream("x", closed));
}

} // namespace
