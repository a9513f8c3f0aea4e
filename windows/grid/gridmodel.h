#pragma once

#include <QIdentityProxyModel>

namespace qadrex {

class DataGrid;

/**
 * What a DataGrid's view reads: the dataset model's cells with the columns' display formats,
 * row colours as brushes, titles with sort markers and the row indicator.
 */
class GridModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    explicit GridModel(DataGrid* grid);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /** The row the indicator points at; -1 for none. */
    void setIndicatorRow(int row);
    /** Tells the view that titles changed (markers set or removed). */
    void titlesChanged();

private:
    QString formattedText(const QModelIndex& index, const QString& format) const;

    DataGrid* m_grid;
    int m_indicatorRow = -1;
};

/** Turns a display format written with "yyyy", "mm", "dd", "hh", "nn" (minutes), "ss" into Qt's form. */
QString QtDateFormat(const QString& displayFormat);

} // namespace qadrex
