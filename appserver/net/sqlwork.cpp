#include "sqlwork.h"

#include "appserver/sql/textliteral.h"
#include "protocol/datapacket.h"
#include "serverlog.h"
#include "serviceerror.h"

#include <algorithm>
#include <utility>

namespace qadrex::appserver {

namespace {

// Collects the first text or blob value of a packet.
class FirstValueVisitor : public protocol::DataPacketVisitor {
public:
    std::optional<QByteArray> bytes;
    void onFields(const QList<protocol::FieldDef>&) override {}
    void onNull(int) override {}
    void onInt(int, std::int64_t) override {}
    void onDouble(int, double) override {}
    void onBool(int, bool) override {}
    void onText(int, QByteArrayView utf8) override {
        if (!bytes)
            bytes = utf8.toByteArray();
    }
    void onBytes(int, QByteArrayView data) override {
        if (!bytes)
            bytes = data.toByteArray();
    }
};

} // namespace

void RunningDatabases::add(tsql::Database* db) {
    QMutexLocker lock(&m_mutex);
    m_databases.insert(db);
    if (m_cancelled)
        db->cancel();
}

void RunningDatabases::remove(tsql::Database* db) {
    QMutexLocker lock(&m_mutex);
    m_databases.remove(db);
}

void RunningDatabases::cancelAll() {
    // Under the mutex: a database leaves the set before it is closed, so none closes meanwhile.
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    for (tsql::Database* db : std::as_const(m_databases))
        db->cancel();
}

SqlWork::SqlWork(QString databasePath, SqlLimits limits)
    : m_path(std::move(databasePath)), m_limits(limits) {}

SqlWork::SqlWork(QString databasePath, QStringList readableTables)
    : m_path(std::move(databasePath)), m_readableTables(std::move(readableTables)) {}

SqlWork::~SqlWork() {
    // Cursors read from the database, so they go first.
    m_providers.clear();
    if (m_db && m_limits.running)
        m_limits.running->remove(m_db.get());
    m_db.reset();
}

tsql::Database& SqlWork::db() {
    if (!m_db) {
        m_db = m_readableTables.isEmpty() ? tsql::Database::open(m_path)
                                          : tsql::Database::openReadOnly(m_path, m_readableTables);
        m_db->setMaxBufferedBytes(m_limits.maxResultBytes);
        if (m_limits.running)
            m_limits.running->add(m_db.get());
    }
    return *m_db;
}

template <typename Work> auto SqlWork::request(Work&& work) {
    tsql::Database& database = db();
    const QDeadlineTimer deadline = m_limits.timeLimitSeconds > 0
                                        ? QDeadlineTimer(std::chrono::seconds(m_limits.timeLimitSeconds))
                                        : QDeadlineTimer(QDeadlineTimer::Forever);
    database.setDeadline(deadline);
    try {
        auto result = work(database);
        endRequest(true);
        return result;
    } catch (const SqlError& e) {
        endRequest(false);
        // SQLite's word for a statement stopped from outside; say who stopped it.
        if (e.message() == u"interrupted") {
            if (m_limits.running && m_limits.running->cancelled())
                throw ServiceError(errorclass::kServerError,
                                   QStringLiteral("The server is stopping; the statement was interrupted"));
            if (deadline.hasExpired())
                throw SqlError(QStringLiteral("The statement ran longer than the time limit of %1 seconds "
                                              "and was cancelled")
                                   .arg(m_limits.timeLimitSeconds));
        }
        throw;
    } catch (...) {
        endRequest(false);
        throw;
    }
}

void SqlWork::endRequest(bool succeeded) {
    m_db->setDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    // A transaction lives within one request: left open, it would hold the write lock (or a stale
    // snapshot) until the connection closes, and every other session's write would fail.
    if (!m_db->rollbackOpenTransaction())
        return;
    logLine(LogLevel::Warning, QStringLiteral("rolled back a transaction the request left open"));
    if (succeeded)
        throw SqlError(QStringLiteral("The batch ended inside a transaction (BEGIN TRAN without COMMIT); "
                                      "its work was rolled back"));
}

PacketResult SqlWork::fetch(tsql::Cursor& cursor, int maxRows) {
    // A few rows at a time, so building stops as soon as the packet outgrows what may be sent.
    constexpr int kRowsPerStep = 64;
    protocol::DataPacketWriter writer(cursor.fields());
    PacketResult r;
    if (!cursor.fields().isEmpty()) {
        int left = maxRows;
        do {
            const int step = maxRows <= 0 ? kRowsPerStep : std::min(kRowsPerStep, left);
            r.moreRecords = cursor.fetch(step, writer);
            if (writer.byteSize() > m_limits.maxResultBytes)
                throw tsql::ResultTooLarge();
            left -= step;
        } while (r.moreRecords && (maxRows <= 0 || left > 0));
    }
    r.rows = writer.rowCount();
    r.packet = writer.finish(r.moreRecords);
    return r;
}

PacketResult SqlWork::openAll(const QString& sql) {
    return request([&](tsql::Database& database) {
        auto cursor = database.query(sql);
        return fetch(*cursor, 0);
    });
}

int SqlWork::execute(const QString& sql) {
    return request([&](tsql::Database& database) { return database.execute(sql); });
}

std::optional<QByteArray> SqlWork::readPicture(int pictureId) {
    return firstValue(QStringLiteral("select data from picturedata where pictureid=%1").arg(pictureId));
}

QString SqlWork::publishedVersion(const QString& productTitle) {
    const auto version =
        firstValue(QStringLiteral("select top 1 version from newexe where lb=") +
                   tsql::TextLiteral(productTitle) + QStringLiteral(" order by newexeid desc"));
    return version ? QString::fromUtf8(*version) : QString();
}

std::optional<QByteArray> SqlWork::firstValue(const QString& sql) {
    const std::optional<QByteArray> first = request([&](tsql::Database& database) {
        auto cursor = database.query(sql);
        std::optional<QByteArray> packet;
        if (!cursor->fields().isEmpty()) {
            protocol::DataPacketWriter writer(cursor->fields());
            cursor->fetch(1, writer);
            if (writer.rowCount() > 0)
                packet = writer.finish(false);
        }
        return packet;
    });
    if (!first)
        return std::nullopt;
    FirstValueVisitor visitor;
    protocol::readDataPacket(*first, visitor);
    return visitor.bytes ? visitor.bytes : QByteArray();
}

PacketResult SqlWork::providerOpen(const QString& provider, const QString& sql, int packetRecords) {
    m_providers.remove(provider);
    std::shared_ptr<tsql::Cursor> kept;
    PacketResult r = request([&](tsql::Database& database) {
        std::shared_ptr<tsql::Cursor> cursor = database.query(sql);
        PacketResult first = fetch(*cursor, packetRecords);
        if (first.moreRecords) {
            // The rest waits in memory: an open statement would pin this session to a snapshot
            // the other sessions' commits leave behind.
            cursor->detach();
            kept = std::move(cursor);
        }
        return first;
    });
    if (kept)
        m_providers.insert(provider, std::move(kept));
    return r;
}

PacketResult SqlWork::providerNext(const QString& provider, int packetRecords) {
    const auto it = m_providers.find(provider);
    if (it == m_providers.end())
        throw ServiceError(errorclass::kBadRequest,
                           QStringLiteral("%1: no open result to fetch from").arg(provider));
    std::shared_ptr<tsql::Cursor> cursor = *it;
    PacketResult r = fetch(*cursor, packetRecords);
    if (!r.moreRecords)
        m_providers.remove(provider);
    return r;
}

void SqlWork::providerClose(const QString& provider) {
    m_providers.remove(provider);
}

} // namespace qadrex::appserver
