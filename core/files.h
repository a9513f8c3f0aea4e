#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace qadrex {

/** Byte-order mark found by ReadTextFile: 0 none, 1 UTF-16 LE, 2 UTF-16 BE, 3 UTF-8. */
struct TextFileContent {
    bool ok = false;
    int encoding = 0;
    QByteArray bytes;
};

/** Returns the size of the file in bytes, -1 when there is no such file. */
qint64 FileSizeOf(const QString& path);

/** Deletes every file in folder; with recursive also every sub-folder. False when something stayed. */
bool ClearFolder(const QString& folder, bool recursive);

/** Writes an embedded Qt resource (":/type/name", or name as a full ":/" path) to fileName. */
bool SaveResourceToFile(const QString& resourceName, const QString& resourceType, const QString& fileName);

/** Reads a file's byte-order mark and returns it with the bytes after it (ok false when unreadable). */
TextFileContent ReadTextFile(const QString& fileName);

/** Reads a UTF-16 LE file without its first character, up to the first zero character. */
QString ReadUnicodeFile(const QString& fileName);

/** Writes all bytes to the stream at its current position; false when not all could be written. */
bool VariantToStream(const QByteArray& bytes, QIODevice& stream);

/** Replaces the file's content in one step (temporary file and rename); false on failure. */
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace qadrex
