#pragma once

#include "datatable.h"
#include "field.h"
#include "localindex.h"
#include "recordsource.h"

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qadrex {

/** What a dataset is doing with its current record. */
enum class DataSetState { Inactive, Browse, Edit, Insert };

/** Aggregates over one field. */
enum class Aggregate { Sum, Average, Count, Min, Max };

/**
 * An in-memory table of rows filled from data packets, with a current record, typed fields,
 * local indexes, aggregates and local edits. Rows are stored by column to stay small.
 */
class ClientDataSet : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(ClientDataSet&)>;

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- properties ---------------------------------------------------------------------------
    /** The SQL text that filled (or will fill) the dataset. */
    const QString& commandText() const { return m_commandText; }
    void setCommandText(const QString& text) { m_commandText = text; }
    /** Name of the server provider; empty when the dataset has none. */
    const QString& providerName() const { return m_providerName; }
    void setProviderName(const QString& name) { m_providerName = name; }
    /** Rows asked of a record source per packet; below 1 means all at once. */
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int rows) { m_packetRecords = rows; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // --- opening and loading ------------------------------------------------------------------
    /** Replaces fields and rows by the packet's; a packet that does not decode changes nothing. */
    void loadPacket(QByteArrayView packet);
    /** Adds the packet's rows (same fields) at the end; a bad packet adds nothing. */
    void appendPacket(QByteArrayView packet);
    /** Opens on the first packet of a source and keeps asking it for more as rows are read. */
    void open(std::unique_ptr<RecordSource> source);
    /** Opens an empty dataset with the given fields, for local lists. */
    void createDataSet(const QList<protocol::FieldDef>& fields);
    /** Copies fields and all rows of another dataset (not its handlers or indexes) and opens. */
    void copyDataFrom(ClientDataSet& source);
    /** Drops fields, rows, indexes and the record source; properties and handlers stay. */
    void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    bool active() const { return isOpen(); }
    DataSetState state() const { return m_state; }

    /** Whether a record source may still deliver rows. */
    bool canFetchMore() const { return m_source != nullptr; }
    /** Fetches one more packet from the record source; false when none was left. */
    bool fetchMoreRows();
    /** Fetches every remaining row. */
    void fetchAll();

    // --- fields -------------------------------------------------------------------------------
    int fieldCount() const { return int(m_table.fields.size()); }
    const QList<protocol::FieldDef>& fieldDefs() const { return m_table.fields; }
    /** Position of a field by name, ignoring case; -1 when there is none. */
    int fieldIndex(const QString& name) const;
    std::optional<Field> findField(const QString& name);
    /** The field by name, ignoring case; raises DataSetError "Field 'x' not found". */
    Field fieldByName(const QString& name);
    /** The field at a position; raises DataSetError when out of range. */
    Field fields(int index);

    // --- navigation ---------------------------------------------------------------------------
    /** Goes to the first record (Bof); moves that pass the loaded rows fetch the next packet. */
    void first();
    /** Goes to the last record, fetching the rest from the record source. */
    void last();
    /** Goes one record on; at the last record it sets Eof and stays. */
    void next();
    /** Goes one record back; at the first record it sets Bof and stays. */
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    /** 1-based number of the current record in index order; 0 when there is none. */
    int recNo() const { return m_current + 1; }
    /** Moves to a 1-based record number; a number outside 1..recordCount leaves the position. */
    void setRecNo(int recNo);
    /** Number of records, fetching the rest from the record source. */
    int recordCount();
    /** Number of records held now, without fetching. */
    int loadedRecordCount() const { return m_table.rowCount; }
    bool isEmpty() const { return m_table.rowCount == 0; }

    /**
     * Moves to the first record (in index order) whose fields "a;b" equal the values; text can
     * match ignoring case or by its start. Returns false and stays put when none matches.
     */
    bool locate(const QString& fieldNames, const QVariantList& values, bool caseInsensitive = false,
                bool partialKey = false);

    /** Stops telling grids about moves of the current record until enableControls(). */
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    /** Runs after each open or load; nullptr detaches. */
    void setAfterOpen(Handler handler) { m_afterOpen = std::move(handler); }
    /** Runs after the current record moved; nullptr detaches. */
    void setAfterScroll(Handler handler) { m_afterScroll = std::move(handler); }

    // --- local indexes ------------------------------------------------------------------------
    /** Defines an index over fields "a;b", with descending fields "b"; raises when the name exists. */
    void addIndex(const QString& name, const QString& fields, const QString& descFields = {},
                  bool caseInsensitive = false);
    /** Removes an index; when it was selected the rows return to the order they arrived in. */
    void deleteIndex(const QString& name);
    /** Removes every index definition and selects none. */
    void clearIndexDefs();
    const QList<IndexDef>& indexDefs() const { return m_indexDefs; }
    bool hasIndex(const QString& name) const;
    /** Orders the rows by a defined index; "" returns to the order the rows arrived in. */
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }
    /** Orders the rows ascending by fields "a;b" without defining an index; "" clears. */
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return m_indexFieldNames; }

    // --- whole-data operations ----------------------------------------------------------------
    /** Encodes all rows (arrival order) as a data packet. */
    QByteArray toPacket();
    /** An aggregate over all rows of a field: null when no row has a value (count gives 0). */
    QVariant aggregate(const QString& fieldName, Aggregate kind);
    QVariant sum(const QString& fieldName) { return aggregate(fieldName, Aggregate::Sum); }
    QVariant average(const QString& fieldName) { return aggregate(fieldName, Aggregate::Average); }
    int count(const QString& fieldName) { return aggregate(fieldName, Aggregate::Count).toInt(); }
    QVariant minValue(const QString& fieldName) { return aggregate(fieldName, Aggregate::Min); }
    QVariant maxValue(const QString& fieldName) { return aggregate(fieldName, Aggregate::Max); }

    // --- local edits --------------------------------------------------------------------------
    /** Starts a new record at the end; its fields are null until set. */
    void append();
    /** Starts editing the current record (appends when the dataset is empty). */
    void edit();
    void setFieldValue(const QString& fieldName, const QVariant& value);
    /** Stores the record being edited or appended; raises for a required field left empty. */
    void post();
    void cancel();
    /** Removes the current record. */
    void deleteRecord();
    /** Removes all records, keeping the fields. */
    void emptyDataSet();

    // --- reading by row (grids, display handlers) ---------------------------------------------
    /** The value of a field at a row in index order (0-based); -1 is the current record. */
    QVariant valueAt(int row, int fieldIndex) const;
    /** The display text of a field at a row, through its handler when one is attached. */
    QString displayTextAt(int row, int fieldIndex);
    /** 0-based current row in index order, -1 when there is none. */
    int currentRow() const { return m_current; }
    /** Heap bytes held by the rows, the index order and the field list. */
    qsizetype memoryUsage() const;

Q_SIGNALS:
    /** The rows, their order or the fields are about to change as a whole. */
    void aboutToReset();
    void reset();
    /** Rows first..last (0-based) are about to be added at the end, and were added. */
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    /** The current record moved to the 0-based row (-1: none). */
    void currentChanged(int row);

private:
    friend class Field;

    void requireOpen() const;
    void checkBrowseMode();
    void adoptTable(DataTable&& table, std::unique_ptr<RecordSource> source);
    PacketRows commitPacket(QByteArrayView packet);
    void dropEdits();
    void rebuildOrder();
    void moveTo(int row, bool bof, bool eof);
    void afterScroll();
    void notifyCurrent();
    std::vector<SortKey> currentSortKeys() const;
    void applyOrder();
    const protocol::FieldDef& fieldDef(int index) const;
    void refreshHandlers();
    int physicalRow(int row) const;
    int rowOfPhysical(int physical) const;
    Field fieldAt(int index, int row);
    QVariant fieldValue(int index, int row) const;
    void setFieldValueAt(int index, const QVariant& value);

    QString m_commandText;
    QString m_providerName;
    int m_packetRecords = 100;
    int m_tag = 0;

    DataTable m_table;
    QHash<QString, int> m_fieldByName; // case-folded name -> position
    // Display handlers by case-folded field name, kept across loads, and per field position.
    QHash<QString, std::shared_ptr<const Field::GetTextHandler>> m_getText;
    std::vector<std::shared_ptr<const Field::GetTextHandler>> m_handlerOf;
    std::unique_ptr<RecordSource> m_source;

    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<int> m_order; // row numbers in index order; empty = arrival order

    DataSetState m_state = DataSetState::Inactive;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::vector<QVariant> m_buffer; // the record being edited or appended
    int m_returnRow = -1;           // where cancelling an append goes back to

    int m_controlsDisabled = 0;
    Handler m_afterOpen;
    Handler m_afterScroll;
};

} // namespace qadrex
