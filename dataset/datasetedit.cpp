// Local edits: append, edit, post, cancel and delete of rows held by the dataset.
#include "clientdataset.h"
#include "dataseterror.h"
#include "fieldvalue.h"

namespace qadrex {

// Commits a pending edit or insert through post(); when post() throws (a required field is empty,
// or a value fails to store), the dataset keeps its edit or insert state and the caller's
// operation does not go ahead.
void ClientDataSet::checkBrowseMode() {
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

// Discards the edit buffer. For an insert, it also restores the row that append() saved in
// m_returnRow, because the new record never reached the table. The buffer is cleared even in
// browse state.
void ClientDataSet::dropEdits() {
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_state == DataSetState::Insert)
            m_current = m_returnRow;
        m_state = DataSetState::Browse;
    }
    m_buffer.clear();
}

// Commits any pending edit and calls fetchAll() before opening the buffer. The current row is kept
// in m_returnRow so that cancel() can return to it. The buffer gets one invalid (null) QVariant
// per field, so every field starts as null.
void ClientDataSet::append() {
    requireOpen();
    checkBrowseMode();
    fetchAll();
    m_returnRow = m_current;
    m_buffer.assign(std::size_t(fieldCount()), QVariant());
    m_state = DataSetState::Insert;
}

void ClientDataSet::edit() {
    requireOpen();
    // Calling edit() during an edit or insert does nothing, so values already set in the buffer
    // are kept.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With no current record (m_current is -1, as in an empty dataset), edit() starts an insert
    // instead.
    if (m_current < 0) {
        append();
        return;
    }
    m_buffer.clear();
    for (int i = 0; i < fieldCount(); ++i)
        m_buffer.push_back(fieldValue(i, m_current));
    m_state = DataSetState::Edit;
}

void ClientDataSet::setFieldValue(const QString& fieldName, const QVariant& value) {
    fieldByName(fieldName).setValue(value);
}

void ClientDataSet::setFieldValueAt(int index, const QVariant& value) {
    // fieldDef() runs first, so an index out of range is reported before the state or read-only
    // checks.
    const protocol::FieldDef& def = fieldDef(index);
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    if (def.readOnly)
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(def.name));
    // coerce() converts the value to the field's declared type, so post() can store the buffer
    // without further checks. If coerce() raises a ConversionError, the buffer entry keeps its old
    // value.
    m_buffer[std::size_t(index)] = fieldvalue::coerce(def.type, value, def.name);
}

void ClientDataSet::post() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Required fields are checked before any signal or change, so this error leaves the table and
    // the model untouched.
    for (int i = 0; i < fieldCount(); ++i) {
        const protocol::FieldDef& def = m_table.fields[i];
        if (def.required && !m_buffer[std::size_t(i)].isValid())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(def.name));
    }
    Q_EMIT aboutToReset();
    int physical;
    if (m_state == DataSetState::Insert) {
        // An inserted row is appended after all stored rows, so its physical index is the old row
        // count. For example, with 10 rows the new row is physical row 10.
        physical = m_table.rowCount;
        try {
            for (int i = 0; i < fieldCount(); ++i)
                fieldvalue::append(m_table.columns[std::size_t(i)], m_buffer[std::size_t(i)]);
        } catch (...) {
            m_table.truncate(m_table.rowCount); // no half-added row; the record stays in insert state
            Q_EMIT reset();
            throw;
        }
        // The row count grows only after every column holds the new cell, so the truncate above
        // can drop a partly appended row.
        ++m_table.rowCount;
    } else {
        physical = physicalRow(m_current);
        for (int i = 0; i < fieldCount(); ++i)
            fieldvalue::write(m_table.columns[std::size_t(i)], physical, m_buffer[std::size_t(i)]);
    }
    m_state = DataSetState::Browse;
    m_buffer.clear();
    rebuildOrder(); // an edited or new row takes its place in the index
    // The physical row is mapped back to its position in the new order. For example, new physical
    // row 10 may become position 3 under an index.
    moveTo(rowOfPhysical(physical), false, false);
    Q_EMIT reset();
    notifyCurrent();
}

void ClientDataSet::cancel() {
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    dropEdits();
    notifyCurrent();
}

void ClientDataSet::deleteRecord() {
    requireOpen();
    // A record not yet posted has no stored row, so deleting it is the same as cancelling the
    // insert.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    dropEdits();
    if (m_current < 0)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int physical = physicalRow(m_current);
    Q_EMIT aboutToReset();
    for (Column& column : m_table.columns)
        column.removeAt(physical);
    --m_table.rowCount;
    // m_order lists physical rows in index order. The deleted position is removed and every
    // physical number above the deleted row drops by one, because the columns have shifted. For
    // example, deleting physical 2 at position 1 of [3,2,0,1] gives [3,0,1] and then [2,0,1].
    if (!m_order.empty()) {
        m_order.erase(m_order.begin() + m_current);
        for (int& row : m_order) {
            if (row > physical)
                --row;
        }
    }
    // The cursor stays at the same position, clamped to the new last row. For example, deleting
    // position 4 of 5 rows moves it to position 3.
    const int count = m_table.rowCount;
    if (count == 0)
        moveTo(-1, true, true);
    else
        moveTo(std::min(m_current, count - 1), false, false);
    Q_EMIT reset();
    afterScroll();
}

void ClientDataSet::emptyDataSet() {
    requireOpen();
    dropEdits();
    // Releases m_source along with the rows. truncate(0) keeps the fields, so the dataset stays
    // open with no rows.
    m_source.reset();
    Q_EMIT aboutToReset();
    m_table.truncate(0);
    m_order.clear();
    moveTo(-1, true, true);
    Q_EMIT reset();
    afterScroll();
}

} // namespace qadrex
