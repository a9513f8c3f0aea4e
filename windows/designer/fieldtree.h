#pragma once

#include "reports/planrecords.h"

#include <QList>
#include <QStringList>
#include <QTreeWidget>

class QMenu;

namespace qadrex {

/** What the field tree of a plan offers: the unused dictionary fields and the value-list groups. */
struct FieldTreeData {
    QString masterView;
    /** Empty when the category has no detail view. */
    QString detailView;
    QList<DictionaryField> masterFields;
    QList<DictionaryField> detailFields;
    /** Each group of the category with its distinct values. */
    QList<std::pair<ValueListGroup, QStringList>> groups;
};

/** Drag-and-drop formats between the field tree and the column list of one designer. */
inline const QString kFieldNodeFormat = QStringLiteral("application/x-qadrex-field-node");
inline const QString kPlanColumnFormat = QStringLiteral("application/x-qadrex-plan-column");

/** The payload that marks a drag as one of the designer's own (the designer's address). */
QByteArray DragOwnerMark(const void* owner);

/**
 * The tree of everything that can become a report column: the master root with the "NULL" node and
 * the master fields, the detail root, one root per value-list group and the four roots of custom
 * columns. Each node carries a tag (a key, a detail column, a value or, for roots, the column kind).
 */
class FieldTree : public QTreeWidget {
    Q_OBJECT

public:
    /** Tags of the custom roots. */
    static constexpr int kFirstCustomRoot = 3;
    static constexpr int kLastCustomRoot = 6;

    FieldTree(const void* owner, QWidget* parent = nullptr);

    static QString tag(const QTreeWidgetItem* node);
    /** The tag of the node's root (its own for a root). */
    static QString rootTag(const QTreeWidgetItem* node);
    static bool isCustomRoot(const QTreeWidgetItem* node);

    /** Builds the roots and their children; the first node is selected. */
    void build(const FieldTreeData& data);
    /** The root whose tag is tag, or whose caption begins with prefix; nullptr when none. */
    QTreeWidgetItem* rootWithTag(const QString& tag) const;
    QTreeWidgetItem* rootStartingWith(const QString& prefix) const;
    /** Adds a node under root and sorts the root's children by caption. */
    void giveBack(QTreeWidgetItem* root, const QString& caption, const QString& tag);
    /** The column kind of a node added as a column (NodeKind). */
    static int kindOf(const QTreeWidgetItem* node, bool asList);

    /** The tree's popup menu (its "以列表形式添加" item is enabled for the selected node). */
    QMenu* popupMenu() const { return m_menu; }
    QAction* addAsListAction() const { return m_addAsList; }

Q_SIGNALS:
    /** "以列表形式添加" was chosen for the selected node. */
    void addAsListChosen(QTreeWidgetItem* node);
    /** A column of the list was dropped on the tree. */
    void columnDropped();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* addRoot(const QString& caption, const QString& tag, bool expanded);
    bool isOwnColumnDrag(const QMimeData* mime) const;

    const void* m_owner;
    QMenu* m_menu = nullptr;
    QAction* m_addAsList = nullptr;
};

} // namespace qadrex
