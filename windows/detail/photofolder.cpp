#include "photofolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace qadrex {

namespace {

// A folder we made is only trusted while it is still a real directory owned by us and closed to
// everybody else; anything else is treated as gone so that a fresh one is made.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

PhotoFolder::~PhotoFolder() = default;

void PhotoFolder::reset(const QString& prefix) {
    remove();
    m_prefix = prefix;
}

bool PhotoFolder::prepare() {
    if (!m_path.isEmpty() && isPrivateFolder(m_path))
        return ClearFolderNoFollow(m_path);
    // A unique name made atomically with mode 0700 (mkdtemp): nobody can have planted the folder
    // or a link in its place beforehand, and nobody else can add files to it afterwards.
    QString base = m_prefix;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QTemporaryDir dir(base + QStringLiteral("-XXXXXX"));
    if (!dir.isValid()) {
        m_path.clear();
        return false;
    }
    dir.setAutoRemove(false);
    m_path = dir.path();
    return true;
}

bool PhotoFolder::exists() const {
    return !m_path.isEmpty() && isPrivateFolder(m_path);
}

QString PhotoFolder::path() const {
    return m_path.isEmpty() ? QString() : m_path + QLatin1Char('/');
}

QString PhotoFolder::fileFor(int pictureId) const {
    return path() + QStringLiteral("jc") + QString::number(pictureId) + QStringLiteral(".jpg");
}

QString PhotoFolder::writePicture(int pictureId, const QByteArray& bytes) const {
    const QString name = fileFor(pictureId);
    if (m_path.isEmpty())
        throw PhotoFileError(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\"."));
    // The folder is private to the user, so a plain write cannot be redirected by anybody else.
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw PhotoFileError(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\". ") +
                             file.errorString());
    return name;
}

void PhotoFolder::remove() {
    if (m_path.isEmpty())
        return;
    if (isPrivateFolder(m_path)) {
        ClearFolderNoFollow(m_path);
        QDir().rmdir(m_path);
    }
    m_path.clear();
}

bool ClearFolderNoFollow(const QString& folder) {
    bool all = true;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isSymLink() || !entry.isDir()) {
            // unlink() removes a link itself, never what it points to
            all = ::unlink(QFile::encodeName(path).constData()) == 0 && all;
        } else {
            all = ClearFolderNoFollow(path) && all;
            all = QDir().rmdir(path) && all;
        }
    }
    return all;
}

} // namespace qadrex
