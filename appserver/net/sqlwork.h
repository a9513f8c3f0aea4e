#pragma once

#include "appserver/sql/tsqldatabase.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace qadrex::appserver {

/** A data packet and what the request log reports about it. */
struct PacketResult {
    QByteArray packet;
    int rows = 0;
    bool moreRecords = false;
};

/**
 * The database work of one connection: its own Database, opened on first use, and the open
 * results of its providers. Errors are the SQL layer's own SqlError texts.
 */
class SqlWork {
public:
    explicit SqlWork(QString databasePath);
    ~SqlWork();

    /** Runs a batch and packs every row of its last result into one packet. */
    PacketResult openAll(const QString& sql);
    /** Runs a batch that returns no rows; rows affected by its last statement. */
    int execute(const QString& sql);
    /** The bytes of a stored picture, or nothing when there is no such picture. */
    std::optional<QByteArray> readPicture(int pictureId);
    /** The version of the newest program the update table holds for a product title; "" when none. */
    QString publishedVersion(const QString& productTitle);

    /** Opens the command text on a provider, replacing its previous result; the first packet. */
    PacketResult providerOpen(const QString& provider, const QString& sql, int packetRecords);
    /** The next packet of the provider's open result; raises an error when none is open. */
    PacketResult providerNext(const QString& provider, int packetRecords);
    void providerClose(const QString& provider);
    int openProviderCount() const { return int(m_providers.size()); }

private:
    tsql::Database& db();
    PacketResult fetch(tsql::Cursor& cursor, int maxRows);
    std::optional<QByteArray> firstValue(const QString& sql);

    QString m_path;
    std::unique_ptr<tsql::Database> m_db;
    QHash<QString, std::shared_ptr<tsql::Cursor>> m_providers;
};

} // namespace qadrex::appserver
