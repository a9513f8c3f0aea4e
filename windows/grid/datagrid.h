#pragma once

#include "gridcolumn.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

class QTableView;

namespace qadrex {

class ClientDataSet;
class DataSetModel;
struct DataSetColumn;
class GridFooterBar;
class GridModel;

/**
 * A read-only data grid over a ClientDataSet: columns built in code, title sort markers kept in
 * marking order, a footer row, a per-row colour hook, a row indicator and Ctrl+F find.
 */
class DataGrid : public QWidget {
    Q_OBJECT

public:
    /** Gives a background colour for a row (in the dataset's current order), or nothing. */
    using RowColorHook = std::function<std::optional<QColor>(int row)>;
    /** A marked title: the column and its marker's direction. */
    using MarkedColumn = std::pair<int, SortMarker>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    /** Shows a dataset (not owned); nullptr shows nothing. */
    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const;

    /** Appends a column; the reference stays valid until the columns are cleared. */
    GridColumn& addColumn(const GridColumn& column);
    /** Removes every column; the grid then shows each field of the dataset under its own name. */
    void clearColumns();
    /** Number of columns shown. */
    int columnCount() const;
    /** A column added with addColumn. */
    GridColumn& column(int index);
    const GridColumn& column(int index) const;
    /** A column added with addColumn, or nullptr (also when the grid shows every field by itself). */
    const GridColumn* findColumn(int index) const;
    /** Applies captions, widths and formats changed through column(). */
    void refreshColumns();
    /** The field a column shows when the dataset has it, else "" (an unbound column). */
    QString boundFieldName(int column) const;

    /** The marked titles in marking order. */
    QList<MarkedColumn> sortMarkers() const { return m_markers; }
    /** Marks a title (appended when new, turned in place when marked) or removes its marker. */
    void setSortMarker(int column, std::optional<SortMarker> marker);
    void clearSortMarkers();
    /** The title text as shown: the caption, then the marker and its place in the marking order. */
    QString titleText(int column) const;
    /** Whether a title click sorts the rows by the marked titles (on by default). */
    void setSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }

    /** Number of footer rows (0 or 1); footers are shown and computed only with one. */
    void setFooterRowCount(int rows);
    int footerRowCount() const { return m_footerRows; }
    /** The text of a column's footer cell. */
    QString footerText(int column) const;
    /** Repaints the footer row after footer values changed. */
    void updateFooters();

    void setRowColorHook(RowColorHook hook);
    /** Allows selecting several rows (with Ctrl and Shift). */
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    /** Selected rows in ascending order. */
    QList<int> selectedRows() const;
    void clearSelection();

    /** Asks for a text and moves to the next row that shows it (Ctrl+F). */
    void find();
    /** Moves to the next row (wrapping around) with a cell containing text, ignoring case. */
    bool findNext(const QString& text);

    QTableView* view() const { return m_view; }

Q_SIGNALS:
    /** A title was clicked (after its marker was set and the rows sorted). */
    void titleClicked(int column);
    /** A cell was double-clicked. */
    void doubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTitleClicked(int column);
    void onDataSetReset();
    void fitColumnsToValues();
    void onDataSetRowChanged(int row);
    void onViewRowChanged(int row);
    void applyColumns();
    QList<DataSetColumn> modelColumns() const;
    void findAgain();

    QTableView* m_view = nullptr;
    GridFooterBar* m_footer = nullptr;
    DataSetModel* m_source = nullptr;
    GridModel* m_model = nullptr;
    QPointer<ClientDataSet> m_dataSet;
    std::deque<GridColumn> m_columns;
    QList<MarkedColumn> m_markers;
    QSet<int> m_userSized; // columns the user gave a width: values never widen them
    RowColorHook m_rowColor;
    int m_footerRows = 0;
    bool m_multiSelect = false;
    bool m_sortOnTitleClick = true;
    bool m_syncing = false;
    QString m_lastFind;
};

} // namespace qadrex
