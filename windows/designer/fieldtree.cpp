#include "fieldtree.h"

#include "columnrules.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

namespace qadrex {

namespace {

constexpr int kTagRole = Qt::UserRole;

QTreeWidgetItem* rootOf(const QTreeWidgetItem* node) {
    auto* item = const_cast<QTreeWidgetItem*>(node);
    while (item->parent() != nullptr)
        item = item->parent();
    return item;
}

bool isMasterOrDetailChild(const QTreeWidgetItem* node) {
    if (node == nullptr || node->parent() == nullptr)
        return false;
    const QString root = FieldTree::rootTag(node);
    return root == QStringLiteral("0") || root == QStringLiteral("1");
}

QTreeWidgetItem* newNode(const QString& caption, const QString& tag) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, kTagRole, tag);
    return node;
}

} // namespace

QByteArray DragOwnerMark(const void* owner) {
    return QByteArray::number(quintptr(owner), 16);
}

FieldTree::FieldTree(const void* owner, QWidget* parent) : QTreeWidget(parent), m_owner(owner) {
    setObjectName(QStringLiteral("fieldTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("fieldTreeMenu"));
    m_menu->addAction(QStringLiteral("全部展开"), this, [this] { expandAll(); });
    m_menu->addAction(QStringLiteral("全部收缩"), this, [this] { collapseAll(); });
    m_addAsList = m_menu->addAction(QStringLiteral("以列表形式添加"), this, [this] {
        if (QTreeWidgetItem* node = currentItem())
            Q_EMIT addAsListChosen(node);
    });
    connect(m_menu, &QMenu::aboutToShow, this,
            [this] { m_addAsList->setEnabled(isMasterOrDetailChild(currentItem())); });
}

QString FieldTree::tag(const QTreeWidgetItem* node) {
    return node->data(0, kTagRole).toString();
}

QString FieldTree::rootTag(const QTreeWidgetItem* node) {
    return tag(rootOf(node));
}

bool FieldTree::isCustomRoot(const QTreeWidgetItem* node) {
    if (node->parent() != nullptr)
        return false;
    bool ok = false;
    const int kind = tag(node).toInt(&ok);
    return ok && kind >= kFirstCustomRoot && kind <= kLastCustomRoot;
}

int FieldTree::kindOf(const QTreeWidgetItem* node, bool asList) {
    return NodeKind(rootTag(node), node->parent() == nullptr, asList);
}

QTreeWidgetItem* FieldTree::addRoot(const QString& caption, const QString& tag, bool expanded) {
    QTreeWidgetItem* root = newNode(caption, tag);
    if (caption.contains(QStringLiteral("自定义")) || caption == QStringLiteral("从表汇总字段")) {
        QFont bold = font();
        bold.setBold(true);
        root->setFont(0, bold);
    }
    addTopLevelItem(root);
    root->setExpanded(expanded);
    return root;
}

void FieldTree::build(const FieldTreeData& data) {
    clear();
    const bool hasDetail = !data.detailView.isEmpty();
    QTreeWidgetItem* master =
        addRoot(QStringLiteral("主表( ") + data.masterView + u')', QStringLiteral("0"), false);
    master->addChild(newNode(kNullField, kNullField));
    for (const DictionaryField& field : data.masterFields)
        master->addChild(
            newNode(field.caption, field.alias2.isEmpty() ? field.alias : field.alias + u'#' + field.alias2));
    master->setExpanded(true);
    if (hasDetail) {
        QTreeWidgetItem* detail =
            addRoot(QStringLiteral("从表(") + data.detailView + u')', QStringLiteral("1"), false);
        for (const DictionaryField& field : data.detailFields)
            detail->addChild(newNode(field.caption, field.alias));
        detail->setExpanded(true);
    }
    for (const auto& [group, values] : data.groups) {
        QTreeWidgetItem* root = addRoot(group.caption, QString::number(group.order + 10), false);
        for (const QString& value : values)
            root->addChild(newNode(value, value));
        root->setExpanded(true);
    }
    addRoot(QStringLiteral("主表自定义字段"), QStringLiteral("3"), false);
    if (hasDetail)
        addRoot(QStringLiteral("从表汇总字段"), QStringLiteral("4"), false);
    addRoot(QStringLiteral("全局自定义字段"), QStringLiteral("5"), false);
    addRoot(QStringLiteral("单元格自定义公式"), QStringLiteral("6"), false);
    setCurrentItem(topLevelItem(0));
}

QTreeWidgetItem* FieldTree::rootWithTag(const QString& tag) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (FieldTree::tag(topLevelItem(i)) == tag)
            return topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* FieldTree::rootStartingWith(const QString& prefix) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0).startsWith(prefix))
            return topLevelItem(i);
    return nullptr;
}

void FieldTree::giveBack(QTreeWidgetItem* root, const QString& caption, const QString& tag) {
    root->addChild(newNode(caption, tag));
    // Captions in the order the dictionary lists them: by character, letter case aside.
    QList<QTreeWidgetItem*> children = root->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
                     });
    root->addChildren(children);
}

void FieldTree::startDrag(Qt::DropActions supportedActions) {
    QTreeWidgetItem* node = currentItem();
    if (node == nullptr)
        return;
    auto* mime = new QMimeData;
    mime->setData(kFieldNodeFormat, DragOwnerMark(m_owner));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(supportedActions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
}

bool FieldTree::isOwnColumnDrag(const QMimeData* mime) const {
    return mime != nullptr && mime->data(kPlanColumnFormat) == DragOwnerMark(m_owner);
}

void FieldTree::dragEnterEvent(QDragEnterEvent* event) {
    if (isOwnColumnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldTree::dragMoveEvent(QDragMoveEvent* event) {
    if (isOwnColumnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldTree::dropEvent(QDropEvent* event) {
    if (!isOwnColumnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT columnDropped();
}

void FieldTree::contextMenuEvent(QContextMenuEvent* event) {
    if (QTreeWidgetItem* node = itemAt(event->pos()))
        setCurrentItem(node);
    m_menu->popup(event->globalPos());
}

} // namespace qadrex
