#pragma once

#include "reports/planrecords.h"

#include <QAbstractTableModel>
#include <QList>

namespace qadrex {

/**
 * The plan's columns in report order, as the designer's column list shows them: one row per
 * column, 21 list columns of which the last four (kind, base key, merge mode, merge field) are
 * never shown. Rows of the computed kinds (2 to 8, value lists) are drawn bold.
 */
class ColumnListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /** The list columns, in order. */
    enum ListColumn {
        Position,
        FieldName,
        Width,
        Header,
        Key,
        SummaryCondition,
        Format,
        Total,
        Align,
        Wrap,
        Subtotal,
        SubtotalCaption,
        Font,
        Merge,
        Aggregate,
        Expression,
        Condition,
        Kind,
        BaseKey,
        MergeMode,
        MergeField,
        ColumnCount
    };

    /** The caption of a list column. */
    static QString caption(int listColumn);
    /** The designed width of a list column in pixels; 0 for the hidden ones, -1 for the standard width. */
    static int designWidth(int listColumn);

    explicit ColumnListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<PlanColumn>& columns() const { return m_columns; }
    const PlanColumn& column(int row) const { return m_columns.at(row); }
    /** Replaces the whole list (a plan was loaded); positions stay as given. */
    void setColumns(const QList<PlanColumn>& columns);
    void setColumn(int row, const PlanColumn& column);
    void insertColumn(int row, const PlanColumn& column);
    void removeColumn(int row);
    /** Moves a row so that it ends up before the row that was at before (-1: after the last). */
    void moveColumn(int from, int before);
    /** Sets the positions to 0, 1, 2, ... in list order. */
    void renumber();

private:
    QString text(const PlanColumn& column, int listColumn) const;

    QList<PlanColumn> m_columns;
};

} // namespace qadrex
