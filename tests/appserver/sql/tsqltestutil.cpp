#include "tsqltestutil.h"

namespace qadrex::tsql::test {

namespace {

class Collector : public protocol::DataPacketVisitor {
public:
    explicit Collector(Result& r) : m_r(r) {}
    void onFields(const QList<protocol::FieldDef>&) override {}
    void onRowBegin() override { m_row.clear(); }
    void onNull(int) override { m_row.append(QVariant()); }
    void onInt(int, std::int64_t v) override { m_row.append(QVariant::fromValue<qlonglong>(v)); }
    void onDouble(int, double v) override { m_row.append(v); }
    void onBool(int, bool v) override { m_row.append(v); }
    void onText(int, QByteArrayView utf8) override { m_row.append(QString::fromUtf8(utf8)); }
    void onBytes(int, QByteArrayView bytes) override { m_row.append(bytes.toByteArray()); }
    void onRowEnd() override { m_r.rows.append(m_row); }

private:
    Result& m_r;
    QVariantList m_row;
};

} // namespace

TempDatabase::TempDatabase() : m_db(Database::open(m_dir.filePath(QStringLiteral("test.db")))) {}

QString TempDatabase::path() const {
    return m_dir.filePath(QStringLiteral("test.db"));
}

Result readAll(Cursor& cursor, int pageSize) {
    Result r;
    r.fields = cursor.fields();
    if (r.fields.isEmpty())
        return r;
    bool more = true;
    while (more) {
        protocol::DataPacketWriter writer(r.fields);
        more = cursor.fetch(pageSize, writer);
        const QByteArray packet = writer.finish(more);
        Collector collector(r);
        protocol::readDataPacket(packet, collector);
    }
    return r;
}

Result TempDatabase::query(const QString& sql) {
    auto cursor = m_db->query(sql);
    return readAll(*cursor);
}

QVariant TempDatabase::scalar(const QString& sql) {
    const Result r = query(sql);
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return QVariant(QStringLiteral("<no row>"));
    return r.rows.first().first();
}

} // namespace qadrex::tsql::test
