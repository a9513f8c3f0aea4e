#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace qadrex {

class ClientDataSet;

/** What a downloaded program file must satisfy before it may replace the running one. */
struct DownloadFacts {
    QList<int> ids;           // chunk ids in the order they were written
    QList<qint64> chunkSizes; // bytes written per chunk
    qint64 fileSize = 0;      // size of the file on disk
    QString announcedVersion; // the version the server's rows name
    QString fileVersion;      // the version marker found in the file ("" when none)
    QString checksum;         // hex SHA-256 the server's rows name ("" when none)
    QString fileChecksum;     // hex SHA-256 of the file
};

/** Why the file must not be used, or "" when it passes every check. */
QString VerifyDownload(const DownloadFacts& facts);

/** Hex SHA-256 of a file's content ("" when it cannot be read). */
QString FileSha256(const QString& path);

/**
 * True when the update table holds a program of the product title whose version differs from the
 * running one (Session.FileVersion): something worth downloading.
 */
bool NewVersionPublished(ClientDataSet& dataset, const QString& productTitle);

/**
 * Downloads the newest program of the product title chunk by chunk into "i" + yyyymmdd beside
 * the program, verifies it, keeps a backup of the running program and schedules the swap.
 * False (and no file left behind) when there is nothing to download, the table holds the running
 * version itself, the file cannot be written or it fails a check.
 */
bool DownloadNewVersion(ClientDataSet& dataset, const QString& productTitle);

} // namespace qadrex
