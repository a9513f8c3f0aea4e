#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace qadrex {

class ClientDataSet;
class DataGrid;
class RecordNavigator;

/** The 出仓 tab: the container list of rdm.dy2, the lines of the current container (rdm.dy3) and searches. */
class OutTab : public QWidget {
    Q_OBJECT

public:
    /** forwarderPicker is the main window's forwarder list (read by QueryOutList only). */
    OutTab(QComboBox* forwarderPicker, QWidget* parent = nullptr);

    QPushButton* refreshButton;
    QDateEdit* fromDate;
    QComboBox* dateKindPicker;
    QDateEdit* toDate;
    QComboBox* statusPicker;
    QCheckBox* autoRefreshBox;
    QToolButton* printButton;
    QSplitter* gridSplitter;
    DataGrid* containerGrid;
    DataGrid* lineGrid;
    RecordNavigator* navigator;
    QTabWidget* searchTabs;
    QLineEdit* containerNumberEdit;
    QLineEdit* inNumberEdit;
    QLineEdit* billEdit;
    QPushButton* btnContainerExact;
    QPushButton* btnContainerLike;
    QPushButton* btnInNumberExact;
    QPushButton* btnInNumberLike;
    QPushButton* btnBillExact;
    QPushButton* btnBillLike;

    /** Switches the statuses 审核箱 and 出场箱 on (the "rsql_allxhzt" option): two more status items. */
    void setAllStatuses(bool on);
    bool allStatuses() const { return m_allStatuses; }
    /** Creates the columns of both grids, each with a title button. */
    void createColumns();

    /** Builds the container list query from the top bar and the forwarder picker, fills rdm.dy2, goes last.
     */
    void QueryOutList();
    /**
     * A refresh tick: the list query again with the top bar's present dates when the list is shown,
     * else the search that filled rdm.dy2; the title sort and the current container stay.
     */
    void refreshShown();
    /** After-open handler of rdm.dy2: record count, status texts, an empty line grid for an empty list. */
    void AfterOutListOpen(ClientDataSet& dataSet);
    /** After-scroll handler of rdm.dy2: reads the lines of the current container into rdm.dy3. */
    void LoadContainerLines(ClientDataSet& dataSet);
    /** The status list changed: only the date kind follows. */
    void statusChanged();
    /** Container number (0), warehouse-in number (1) or bill of lading (2) search. */
    void search(int field, bool exact);
    /** Rebuilds the list-print menu. */
    void fillPrintMenu(QMenu* menu);
    /** Prints the container list as it stands with a plan of 货代出仓列表打印. */
    void printList(const QString& plan);

Q_SIGNALS:
    /** Panel 1 text after the list was filled. */
    void recordCountShown(const QString& text);

private:
    QString listQuery() const;

    QComboBox* m_forwarderPicker;
    QString m_listSql; // the text QueryOutList sent last
    bool m_allStatuses = false;
};

} // namespace qadrex
