#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace qadrex {

class ClientDataSet;
class DataGrid;
class RecordNavigator;
class InSearchTabs;

/** Background of a pre-allocated record's row in the warehouse-in list. */
inline constexpr QRgb kPreAllocatedRowColor = qRgb(211, 232, 250);

/** A total as the status bar shows it: plain decimal text, "0" when it is not a number. */
QString PlainTotal(const QVariant& total);

/** The totals panel: "总件数:[js]  总毛重:[mz] 总体积:[tj]". */
QString InTotalsText(const QVariant& pieces, const QVariant& grossWeight, const QVariant& volume);

/** The 进仓 tab: top bar, the warehouse-in list of rdm.dy1 and the search tabs below it. */
class InTab : public QWidget {
    Q_OBJECT

public:
    /** forwarderPicker is the main window's forwarder list (read by QueryInList only). */
    InTab(QComboBox* forwarderPicker, QWidget* parent = nullptr);

    QPushButton* refreshButton;
    QDateEdit* fromDate;
    QLabel* dateLabel;
    QDateEdit* toDate;
    QComboBox* statusPicker;
    QCheckBox* autoRefreshBox;
    QToolButton* printButton;
    DataGrid* recordGrid;
    RecordNavigator* navigator;
    InSearchTabs* searches;

    /** Creates the grid's columns, each with a title button. */
    void createColumns();
    /** Builds the list query from the top bar and the forwarder picker, fills rdm.dy1 and goes to the last
     * row. */
    void QueryInList();
    /**
     * A refresh tick: the list query again with the top bar's present dates when the list is shown,
     * else the search that filled rdm.dy1; the title sort and the current record stay.
     */
    void refreshShown();
    /** After-open handler of rdm.dy1: full bzcc text, record count and totals. */
    void ShowInTotals(ClientDataSet& dataSet);
    /** "刷新(&R)". */
    void refreshClicked();
    /** The status list changed: only the date label follows. */
    void statusChanged();
    /** Double-click on the grid: the detail window when the list has rows. */
    void gridDoubleClicked();
    /** Rebuilds the list-print menu. */
    void fillPrintMenu(QMenu* menu);
    /** Prints the listed records with a plan of 货代进仓列表打印. */
    void printList(const QString& plan);

Q_SIGNALS:
    /** Panel 1 text after the list was filled. */
    void recordCountShown(const QString& text);
    /** Panel 2 text after the list was filled. */
    void totalsShown(const QString& text);

private:
    QString listQuery() const;

    QComboBox* m_forwarderPicker;
    QString m_listSql; // the text QueryInList sent last
};

} // namespace qadrex
