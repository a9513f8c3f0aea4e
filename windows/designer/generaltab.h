#pragma once

#include "fieldtree.h"
#include "reports/planrecords.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace qadrex {

class ColumnList;
class ColumnListMenu;
class ColumnListModel;

/**
 * The tab "常规" of the designer: the field tree, the four arrow buttons, the column list and the
 * bar below them (detail summary, row numbers, which master records count, the sort).
 */
class GeneralTab : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTab(QWidget* parent = nullptr);

    ColumnListModel& columnModel() const { return *m_model; }

    /** Empties the tree and the list. */
    void clear();
    /** Fills the list with a plan's columns (their stored positions kept). */
    void setColumns(const QList<PlanColumn>& columns);
    /** Builds the field tree and enables the detail controls when the category has a detail view. */
    void buildTree(const FieldTreeData& data);

    /**
     * Adds a column made of node before row before (-1: at the end). Kinds other than master
     * fields go through the column field editor first; cancelling it adds nothing. Returns whether
     * a column was added; the caller renumbers.
     */
    bool AddColumn(QTreeWidgetItem* node, int before, bool asList, bool takeOutOfTree);
    /** Removes a row and gives its node back to the tree; the list is renumbered. */
    void RemoveColumn(int row);

    /** The buttons "->", "<-", "->>" and "<<-". */
    void addSelected();
    void removeSelected();
    void addAllMasterFields();
    void removeAll();
    /** "以列表形式添加" of the tree's popup menu. */
    void addAsList(QTreeWidgetItem* node);
    /** A double-click on a row: the column field editor on that row. */
    void editRow(int row);
    /** A drop: a row moved inside the list, a node dropped on the list or a row dropped on the tree. */
    void moveRow(int from, int before);
    void dropNode(int before);
    void dropOnTree();

    FieldTree* fieldTree = nullptr;
    ColumnList* columnList = nullptr;
    ColumnListMenu* columnMenu = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* addAllButton = nullptr;
    QPushButton* removeAllButton = nullptr;
    QCheckBox* detailSummaryBox = nullptr;
    QCheckBox* rowNumbersBox = nullptr;
    QLabel* masterDisplayLabel = nullptr;
    QComboBox* masterDisplayList = nullptr;
    QPushButton* sortButton = nullptr;
    QLineEdit* sortBox = nullptr;

Q_SIGNALS:
    /** "排序" was clicked. */
    void sortClicked();

private:
    void build();
    void setDetailEnabled(bool enabled);

    ColumnListModel* m_model = nullptr;
};

} // namespace qadrex
