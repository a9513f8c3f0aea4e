#pragma once

#include "appserver/sql/tsqldatabase.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <limits>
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
 * The databases of every connection, so that a stopping server can interrupt what they run.
 * Once cancelAll() ran, databases opened later are cancelled as they register.
 */
class RunningDatabases {
public:
    void add(tsql::Database* db);
    void remove(tsql::Database* db);
    void cancelAll();
    bool cancelled() const { return m_cancelled.load(); }

private:
    QMutex m_mutex;
    QSet<tsql::Database*> m_databases;
    std::atomic<bool> m_cancelled{false};
};

/** What bounds the work of one request. */
struct SqlLimits {
    /** Largest result kept or answered, in bytes of data packet (the frame limit). */
    qint64 maxResultBytes = std::numeric_limits<qint64>::max();
    /** A request's statements fail when they run longer; 0: no limit. */
    int timeLimitSeconds = 0;
    /** Where the database registers so a stop can interrupt it; may be null. */
    RunningDatabases* running = nullptr;
};

/**
 * The database work of one connection: its own Database, opened on first use, and the open
 * results of its providers. Errors are the SQL layer's own SqlError texts.
 *
 * A request never leaves anything open in the database: a transaction still open when it ends is
 * rolled back, and a provider's remaining rows are read into memory, so no read snapshot outlives
 * the request.
 */
class SqlWork {
public:
    explicit SqlWork(QString databasePath, SqlLimits limits = {});
    /** Work that may only read these tables (and the catalogue); everything else is an SqlError. */
    SqlWork(QString databasePath, QStringList readableTables);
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
    /** Runs one request's database work under the time limit and ends what it left open. */
    template <typename Work> auto request(Work&& work);
    void endRequest(bool succeeded);

    QString m_path;
    SqlLimits m_limits;
    QStringList m_readableTables; // empty: no limit
    std::unique_ptr<tsql::Database> m_db;
    QHash<QString, std::shared_ptr<tsql::Cursor>> m_providers;
};

} // namespace qadrex::appserver
