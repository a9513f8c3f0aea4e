#include "clientdataset.h"

#include "dataseterror.h"
#include "fieldvalue.h"

namespace qadrex {

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::requireOpen() const {
    if (!isOpen())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::loadPacket(QByteArrayView packet) {
    DataTable fresh;
    const PacketRows rows = decodePacketOnto(fresh, packet); // raises before anything changed
    fresh.rowCount = rows.rows;
    fresh.squeeze();
    adoptTable(std::move(fresh), nullptr);
}

void ClientDataSet::appendPacket(QByteArrayView packet) {
    if (!isOpen()) {
        loadPacket(packet);
        return;
    }
    checkBrowseMode();
    commitPacket(packet);
}

void ClientDataSet::open(std::unique_ptr<RecordSource> source) {
    if (!source)
        throw DataSetError(QStringLiteral("No record source to open the dataset from"));
    const QByteArray packet = source->fetchPacket(m_packetRecords);
    DataTable fresh;
    const PacketRows rows = decodePacketOnto(fresh, packet);
    fresh.rowCount = rows.rows;
    const bool more = rows.moreRecords && rows.rows > 0;
    if (!more)
        fresh.squeeze();
    adoptTable(std::move(fresh), more ? std::move(source) : nullptr);
}

void ClientDataSet::createDataSet(const QList<protocol::FieldDef>& fields) {
    DataTable fresh;
    fresh.setFields(fields);
    adoptTable(std::move(fresh), nullptr);
}

void ClientDataSet::copyDataFrom(ClientDataSet& source) {
    if (&source == this)
        return;
    if (!source.isOpen()) {
        close();
        return;
    }
    source.fetchAll();
    DataTable copy = source.m_table;
    adoptTable(std::move(copy), nullptr);
}

void ClientDataSet::adoptTable(DataTable&& table, std::unique_ptr<RecordSource> source) {
    dropEdits();
    Q_EMIT aboutToReset();
    m_table = std::move(table);
    m_source = std::move(source);
    m_fieldByName.clear();
    for (qsizetype i = m_table.fields.size() - 1; i >= 0; --i) // the first of equal names wins
        m_fieldByName.insert(m_table.fields[i].name.toCaseFolded(), int(i));
    refreshHandlers();
    // Fresh data has no local order: a reloaded list shows the order of its query.
    m_indexDefs.clear();
    m_indexName.clear();
    m_indexFieldNames.clear();
    m_order.clear();
    m_state = DataSetState::Browse;
    moveTo(m_table.rowCount > 0 ? 0 : -1, true, m_table.rowCount == 0);
    Q_EMIT reset();
    if (m_afterOpen) {
        const Handler handler = m_afterOpen; // the handler may replace itself
        handler(*this);
    }
    afterScroll();
}

PacketRows ClientDataSet::commitPacket(QByteArrayView packet) {
    const int first = m_table.rowCount;
    const PacketRows rows = decodePacketOnto(m_table, packet); // rolls back on error
    if (rows.rows == 0)
        return rows;
    if (m_indexName.isEmpty() && m_indexFieldNames.isEmpty()) {
        Q_EMIT rowsAboutToBeAppended(first, first + rows.rows - 1);
        m_table.rowCount += rows.rows;
        Q_EMIT rowsAppended();
    } else {
        const int physical = physicalRow(m_current);
        Q_EMIT aboutToReset();
        m_table.rowCount += rows.rows;
        rebuildOrder();
        m_current = physical >= 0 ? rowOfPhysical(physical) : -1;
        Q_EMIT reset();
    }
    if (m_current < 0) { // rows arrived in an empty dataset: they start at the first
        moveTo(0, true, false);
        notifyCurrent();
    }
    return rows;
}

bool ClientDataSet::fetchMoreRows() {
    if (!m_source)
        return false;
    PacketRows rows;
    try {
        const QByteArray packet = m_source->fetchPacket(m_packetRecords);
        rows = commitPacket(packet);
    } catch (...) {
        // A broken stream cannot be resumed; the rows read so far stay and no retry storm follows.
        m_source.reset();
        throw;
    }
    // An empty packet ends the stream even when it claims more, so fetchAll always ends.
    if (!rows.moreRecords || rows.rows == 0) {
        m_source.reset();
        m_table.squeeze();
    }
    return rows.rows > 0;
}

void ClientDataSet::fetchAll() {
    while (fetchMoreRows()) {
    }
}

void ClientDataSet::close() {
    if (!isOpen())
        return;
    dropEdits();
    Q_EMIT aboutToReset();
    m_table = DataTable();
    m_fieldByName.clear();
    m_handlerOf.clear();
    m_source.reset();
    m_indexDefs.clear();
    m_indexName.clear();
    m_indexFieldNames.clear();
    m_order.clear();
    m_state = DataSetState::Inactive;
    moveTo(-1, true, true);
    Q_EMIT reset();
    notifyCurrent();
}

// --- fields -----------------------------------------------------------------------------------

int ClientDataSet::fieldIndex(const QString& name) const {
    return m_fieldByName.value(name.toCaseFolded(), -1);
}

std::optional<Field> ClientDataSet::findField(const QString& name) {
    const int index = fieldIndex(name);
    if (index < 0)
        return std::nullopt;
    return Field(this, index);
}

Field ClientDataSet::fieldByName(const QString& name) {
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, index);
}

Field ClientDataSet::fields(int index) {
    if (index < 0 || index >= fieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

const protocol::FieldDef& ClientDataSet::fieldDef(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_table.fields[index];
}

void ClientDataSet::refreshHandlers() {
    m_handlerOf.assign(std::size_t(fieldCount()), nullptr);
    if (m_getText.isEmpty())
        return;
    for (int i = 0; i < fieldCount(); ++i)
        m_handlerOf[std::size_t(i)] = m_getText.value(m_table.fields[i].name.toCaseFolded());
}

QVariant ClientDataSet::fieldValue(int index, int row) const {
    if (index < 0 || index >= fieldCount())
        return {};
    if (row < 0) {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
            return m_buffer[std::size_t(index)];
        row = m_current;
    }
    if (row < 0 || row >= m_table.rowCount)
        return {};
    return fieldvalue::read(m_table.columns[std::size_t(index)], physicalRow(row));
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const {
    return fieldValue(fieldIndex, row);
}

QString ClientDataSet::displayTextAt(int row, int fieldIndex) {
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const protocol::FieldDef& def = m_table.fields[fieldIndex];
    if (std::size_t(fieldIndex) < m_handlerOf.size() && m_handlerOf[std::size_t(fieldIndex)]) {
        const auto handler = m_handlerOf[std::size_t(fieldIndex)]; // the handler may detach itself
        return (*handler)(Field(this, fieldIndex, row));
    }
    return fieldvalue::toDisplayText(def.type, fieldValue(fieldIndex, row));
}

qsizetype ClientDataSet::memoryUsage() const {
    return m_table.memoryUsage() + qsizetype(m_order.capacity() * sizeof(int));
}

// --- navigation -------------------------------------------------------------------------------

int ClientDataSet::physicalRow(int row) const {
    if (row < 0)
        return -1;
    return m_order.empty() ? row : m_order[std::size_t(row)];
}

int ClientDataSet::rowOfPhysical(int physical) const {
    if (m_order.empty())
        return physical;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == physical)
            return int(i);
    }
    return -1;
}

void ClientDataSet::moveTo(int row, bool bof, bool eof) {
    m_current = row;
    m_bof = bof;
    m_eof = eof;
}

void ClientDataSet::notifyCurrent() {
    if (m_controlsDisabled == 0)
        Q_EMIT currentChanged(m_current);
}

void ClientDataSet::enableControls() {
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        Q_EMIT currentChanged(m_current);
}

void ClientDataSet::afterScroll() {
    notifyCurrent();
    if (m_afterScroll) {
        const Handler handler = m_afterScroll;
        handler(*this);
    }
}

void ClientDataSet::first() {
    requireOpen();
    checkBrowseMode();
    moveTo(m_table.rowCount > 0 ? 0 : -1, true, m_table.rowCount == 0);
    afterScroll();
}

void ClientDataSet::last() {
    requireOpen();
    checkBrowseMode();
    fetchAll();
    moveTo(m_table.rowCount - 1, m_table.rowCount == 0, true);
    afterScroll();
}

void ClientDataSet::next() {
    requireOpen();
    checkBrowseMode();
    if (m_eof)
        return;
    if (m_current + 1 >= m_table.rowCount)
        fetchMoreRows();
    if (m_current + 1 < m_table.rowCount) {
        moveTo(m_current + 1, false, false);
        afterScroll();
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior() {
    requireOpen();
    checkBrowseMode();
    if (m_bof)
        return;
    if (m_current > 0) {
        moveTo(m_current - 1, false, false);
        afterScroll();
    } else {
        m_bof = true;
    }
}

void ClientDataSet::setRecNo(int recNo) {
    requireOpen();
    checkBrowseMode();
    while (recNo > m_table.rowCount && fetchMoreRows()) {
    }
    if (recNo < 1 || recNo > m_table.rowCount)
        return;
    moveTo(recNo - 1, false, false);
    afterScroll();
}

int ClientDataSet::recordCount() {
    if (!isOpen())
        return 0;
    fetchAll();
    return m_table.rowCount;
}

} // namespace qadrex
