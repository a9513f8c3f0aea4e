#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>

namespace qadrex {

class ClientDataSet;

/** One grid column over a dataset field. */
struct DataSetColumn {
    QString fieldName;
    QString title;
    int width = 0;                // pixels; 0 lets the grid choose
    Qt::Alignment alignment = {}; // empty: numbers right, everything else left
    bool operator==(const DataSetColumn&) const = default;
};

/**
 * A table model that reads a ClientDataSet in its current index order without copying rows.
 * Rows fetched from a record source appear as they arrive; loads, sorts and closes reset it.
 */
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        /** Row background as 0xAARRGGBB (uint) from the row-colour hook; the grid turns it into a brush. */
        RowColorRole = Qt::UserRole + 1,
        /** Field name of a column (header data). */
        FieldNameRole,
        /** Width hint of a column in pixels (header data). */
        WidthRole,
    };
    /** Gives a background colour (0xAARRGGBB) for a row, or nothing for the grid's own. */
    using RowColorHook = std::function<std::optional<quint32>(int row)>;
    /** Receives an error raised while the view fetched more rows; without one it propagates. */
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_dataSet; }
    /** Sets the grid's columns; an empty list shows every field under its own name. */
    void setColumns(const QList<DataSetColumn>& columns);
    const QList<DataSetColumn>& columns() const { return m_columns; }
    /** Dataset field position of a model column, -1 when the field is missing. */
    int fieldIndexOf(int column) const;
    void setRowColorHook(RowColorHook hook) { m_rowColor = std::move(hook); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void mapColumns();
    QVariant cellData(const QModelIndex& index, int role) const;

    QPointer<ClientDataSet> m_dataSet;
    QList<DataSetColumn> m_columns;
    QList<DataSetColumn> m_shown; // m_columns, or one per field when none are set
    QList<int> m_fieldIndex;
    RowColorHook m_rowColor;
    ErrorHandler m_onError;
    bool m_changing = false;
};

} // namespace qadrex
