#include "sqlwork.h"

#include "protocol/datapacket.h"
#include "serviceerror.h"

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

SqlWork::SqlWork(QString databasePath) : m_path(std::move(databasePath)) {}

SqlWork::~SqlWork() {
    // Cursors read from the database, so they go first.
    m_providers.clear();
    m_db.reset();
}

tsql::Database& SqlWork::db() {
    if (!m_db)
        m_db = tsql::Database::open(m_path);
    return *m_db;
}

PacketResult SqlWork::fetch(tsql::Cursor& cursor, int maxRows) {
    protocol::DataPacketWriter writer(cursor.fields());
    PacketResult r;
    r.moreRecords = cursor.fields().isEmpty() ? false : cursor.fetch(maxRows, writer);
    r.rows = writer.rowCount();
    r.packet = writer.finish(r.moreRecords);
    return r;
}

PacketResult SqlWork::openAll(const QString& sql) {
    auto cursor = db().query(sql);
    return fetch(*cursor, 0);
}

int SqlWork::execute(const QString& sql) {
    return db().execute(sql);
}

std::optional<QByteArray> SqlWork::readPicture(int pictureId) {
    return firstValue(QStringLiteral("select data from picturedata where pictureid=%1").arg(pictureId));
}

QString SqlWork::publishedVersion(const QString& productTitle) {
    QString title = productTitle;
    title.replace(QLatin1Char('\''), QStringLiteral("''"));
    const auto version = firstValue(QStringLiteral("select top 1 version from newexe where lb='") + title +
                                    QStringLiteral("' order by newexeid desc"));
    return version ? QString::fromUtf8(*version) : QString();
}

std::optional<QByteArray> SqlWork::firstValue(const QString& sql) {
    auto cursor = db().query(sql);
    if (cursor->fields().isEmpty())
        return std::nullopt;
    protocol::DataPacketWriter writer(cursor->fields());
    cursor->fetch(1, writer);
    if (writer.rowCount() == 0)
        return std::nullopt;
    FirstValueVisitor visitor;
    protocol::readDataPacket(writer.finish(false), visitor);
    return visitor.bytes ? visitor.bytes : QByteArray();
}

PacketResult SqlWork::providerOpen(const QString& provider, const QString& sql, int packetRecords) {
    m_providers.remove(provider);
    std::shared_ptr<tsql::Cursor> cursor = db().query(sql);
    PacketResult r = fetch(*cursor, packetRecords);
    if (r.moreRecords)
        m_providers.insert(provider, std::move(cursor));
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
