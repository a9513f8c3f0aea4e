#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace qadrex {

qint64 FileSizeOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return -1;
    }
    return info.size();
}

namespace {

// Removes one entry; links are removed themselves, never what they point to.
bool removeEntry(const QFileInfo& entry, bool recursive) {
    if (entry.isSymLink() || !entry.isDir()) {
        return QFile::remove(entry.absoluteFilePath());
    }
    if (!recursive) {
        return true;
    }
    const QString path = entry.absoluteFilePath();
    const bool emptied = ClearFolder(path, true);
    return QDir().rmdir(path) && emptied;
}

} // namespace

bool ClearFolder(const QString& folder, bool recursive) {
    const QDir dir(folder);
    if (!dir.exists()) {
        return true;
    }
    bool all = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!removeEntry(entry, recursive)) {
            all = false;
        }
    }
    return all;
}

bool SaveResourceToFile(const QString& resourceName, const QString& resourceType, const QString& fileName) {
    QString path = resourceName;
    if (!path.startsWith(QLatin1String(":/"))) {
        path = resourceType.isEmpty()
                   ? QString(QStringLiteral(":/") + resourceName)
                   : QString(QStringLiteral(":/") + resourceType + QLatin1Char('/') + resourceName);
    }
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly)) {
        return false;
    }
    return WriteFileAtomically(fileName, resource.readAll());
}

TextFileContent ReadTextFile(const QString& fileName) {
    TextFileContent out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    const QByteArray all = file.readAll();
    out.ok = true;
    qsizetype skip = 0;
    if (all.startsWith("\xFF\xFE")) {
        out.encoding = 1;
        skip = 2;
    } else if (all.startsWith("\xFE\xFF")) {
        out.encoding = 2;
        skip = 2;
    } else if (all.startsWith("\xEF\xBB")) {
        out.encoding = 3;
        skip = 3;
    }
    out.bytes = all.mid(skip);
    return out;
}

QString ReadUnicodeFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = file.readAll();
    const qsizetype chars = all.size() / 2;
    QString text;
    text.reserve(chars);
    for (qsizetype i = 1; i < chars; ++i) {
        const auto lo = static_cast<uchar>(all.at(2 * i));
        const auto hi = static_cast<uchar>(all.at(2 * i + 1));
        const char16_t ch = char16_t(lo | (hi << 8));
        if (ch == 0) {
            break;
        }
        text += QChar(ch);
    }
    return text;
}

bool VariantToStream(const QByteArray& bytes, QIODevice& stream) {
    return stream.write(bytes) == bytes.size();
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) {
        return false;
    }
    QSaveFile file(path);
    // Never fall back to writing in place: a kill mid-write must leave the old file whole.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write (disk full, size limit) shows in write()'s count: a buffered
    // QSaveFile can lose the error on flush and commit a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace qadrex
