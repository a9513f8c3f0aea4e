#include "datatable.h"

#include "protocol/errors.h"

namespace qadrex {

namespace {

using protocol::FieldDef;

bool sameShape(const QList<FieldDef>& a, const QList<FieldDef>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Writes decoded values straight into the columns; nothing is copied in between.
class ColumnWriter final : public protocol::DataPacketVisitor {
public:
    ColumnWriter(DataTable& table, qsizetype packetSize) : m_table(table), m_packetSize(packetSize) {}

    int rows() const { return m_rows; }

    void onFields(const QList<FieldDef>& fields) override {
        if (m_table.fields.isEmpty() && m_table.rowCount == 0)
            m_table.setFields(fields);
        else if (!sameShape(m_table.fields, fields))
            throw ProtocolError(QStringLiteral("Data packet fields do not match the dataset"));
    }
    void onRowCount(int rows) override {
        // A packet without fields cannot carry rows; without this a forged count spins for long.
        if (m_table.columns.empty() && rows > 0)
            throw ProtocolError(QStringLiteral("Data packet has rows but no fields"));
        // Rows appended to loaded ones grow the columns geometrically; reserving the exact size
        // for every packet of a paged dataset would copy all columns again for each packet.
        if (m_table.rowCount > 0)
            return;
        m_expected = rows;
        // Reserve only what the packet's own size can justify, so a forged row count cannot
        // make a small packet claim a large allocation; real rows grow the columns anyway.
        const double claimed = double(rows) * double(m_table.columns.size()) * 8.0;
        if (claimed > 4.0 * double(m_packetSize) + 65536.0)
            return;
        for (Column& c : m_table.columns)
            c.reserve(rows);
    }
    void onRowEnd() override {
        // After a sample of rows the text columns know their likely size: grow them once.
        if (++m_rows == kSampleRows && m_expected > 4 * kSampleRows && m_expected <= m_packetSize) {
            for (Column& c : m_table.columns)
                c.reserveTextFor(m_expected, m_packetSize);
        }
    }
    void onNull(int column) override { m_table.columns[std::size_t(column)].appendNull(); }
    void onInt(int column, std::int64_t value) override {
        m_table.columns[std::size_t(column)].appendInt(value);
    }
    void onDouble(int column, double value) override {
        m_table.columns[std::size_t(column)].appendDouble(value);
    }
    void onBool(int column, bool value) override { m_table.columns[std::size_t(column)].appendBool(value); }
    void onText(int column, QByteArrayView utf8) override {
        m_table.columns[std::size_t(column)].appendBytes(utf8);
    }
    void onBytes(int column, QByteArrayView bytes) override {
        m_table.columns[std::size_t(column)].appendBytes(bytes);
    }

private:
    static constexpr int kSampleRows = 256;
    DataTable& m_table;
    qsizetype m_packetSize;
    int m_rows = 0;
    int m_expected = 0;
};

} // namespace

void DataTable::setFields(const QList<FieldDef>& defs) {
    fields = defs;
    columns.clear();
    columns.reserve(std::size_t(defs.size()));
    for (const FieldDef& f : defs)
        columns.emplace_back(f.type);
    rowCount = 0;
}

void DataTable::truncate(int rows) {
    for (Column& c : columns)
        c.truncate(rows);
    rowCount = std::min(rowCount, rows);
}

void DataTable::squeeze() {
    for (Column& c : columns)
        c.squeeze();
}

qsizetype DataTable::memoryUsage() const {
    qsizetype total = qsizetype(columns.capacity() * sizeof(Column));
    for (const Column& c : columns)
        total += c.memoryUsage();
    return total;
}

PacketRows decodePacketOnto(DataTable& table, QByteArrayView packet) {
    const bool takesFields = table.fields.isEmpty() && table.rowCount == 0;
    ColumnWriter writer(table, packet.size());
    try {
        const protocol::DataPacketInfo info = protocol::readDataPacket(packet, writer);
        return PacketRows{writer.rows(), info.moreRecords};
    } catch (...) {
        if (takesFields)
            table.setFields({});
        else
            table.truncate(table.rowCount);
        throw;
    }
}

} // namespace qadrex
