// The photo folder of a detail window: private, unique and cleared without following links.

#include "windows/detail/photofolder.h"
#include "windows/detail/photopanel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qadrex {
namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(PhotoFolderTest, MadePrivateUniqueAndRemoved) {
    QTemporaryDir base;
    const QString prefix = base.filePath(QStringLiteral("PC20261213010203"));
    // Somebody planted a link under the predictable name: it is neither used nor followed.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), prefix));

    PhotoFolder folder;
    folder.reset(prefix);
    EXPECT_FALSE(folder.exists());
    ASSERT_TRUE(folder.prepare());
    EXPECT_TRUE(folder.path().startsWith(prefix));
    EXPECT_TRUE(folder.path().endsWith(u'/'));
    EXPECT_NE(QFileInfo(folder.path()).canonicalFilePath(), QFileInfo(elsewhere.path()).canonicalFilePath());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder.path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString file = folder.writePicture(7, QByteArray(1023, 'a'));
    EXPECT_EQ(file, folder.path() + QStringLiteral("jc7.jpg"));
    EXPECT_EQ(QFileInfo(file).size(), 1023);
    const QString made = folder.path();
    folder.remove();
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(QFileInfo(prefix).isSymLink()); // the planted link is left alone
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(PhotoFolderTest, PreparingAgainClearsWithoutFollowingLinks) {
    QTemporaryDir base;
    QTemporaryDir outside;
    touch(outside.filePath(QStringLiteral("keep.txt")));
    PhotoFolder folder;
    folder.reset(base.filePath(QStringLiteral("photos")));
    ASSERT_TRUE(folder.prepare());
    const QString path = folder.path();
    touch(path + QStringLiteral("jc1.jpg"));
    ASSERT_TRUE(QDir(path).mkdir(QStringLiteral("sub")));
    touch(path + QStringLiteral("sub/jc2.jpg"));
    ASSERT_TRUE(QFile::link(outside.path(), path + QStringLiteral("dirlink")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")), path + QStringLiteral("filelink")));

    ASSERT_TRUE(folder.prepare());
    EXPECT_EQ(folder.path(), path);
    EXPECT_TRUE(QDir(path).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
}

TEST(PhotoFolderTest, WritingWithoutAFolderRaises) {
    PhotoFolder folder;
    EXPECT_THROW(folder.writePicture(1, QByteArray("x")), PhotoFileError);
}

TEST(PhotoFolderTest, UnreadablePictureDecodesToAnEmptyImage) {
    EXPECT_TRUE(DecodePicture(QByteArray(1023, 'a')).isNull());
    EXPECT_TRUE(DecodePicture(QByteArray()).isNull());
    EXPECT_TRUE(DecodePicture(QByteArray("\xff\xd8\xff\xe0 truncated", 16)).isNull());
    EXPECT_FALSE(PictureIsReadable(QByteArray(1023, 'a')));

    // A real picture is decoded at most at the frame's size, in proportion.
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(big.save(&buffer, "JPG"));
    EXPECT_TRUE(PictureIsReadable(jpeg));
    const QImage small = DecodePicture(jpeg, QSize(196, 146));
    EXPECT_LE(small.width(), 196);
    EXPECT_LE(small.height(), 146);
    EXPECT_GE(small.width(), 190);
    EXPECT_EQ(DecodePicture(jpeg).size(), QSize(800, 600));
}

} // namespace
} // namespace qadrex
