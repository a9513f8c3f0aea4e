// The field tree and the column list of the designer on the demo categories: roots, adding and
// removing columns by buttons, menus and drag and drop, keys and renumbering.

#include "core/system.h"
#include "designerfixture.h"
#include "modalscript.h"
#include "printers.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/generaltab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerTest;
using testing::OnNextModal;

// Closes the next column field editor with "确定(&Y)" after fill, or with "关闭(&C)".
void confirmEditor(std::function<void(ColumnEditor&)> fill = {}) {
    OnNextModal<ColumnEditor>([fill](ColumnEditor& editor) {
        if (fill)
            fill(editor);
        editor.okButton->click();
    });
}

void cancelEditor() {
    OnNextModal<ColumnEditor>([](ColumnEditor& editor) { editor.closeButton->click(); });
}

// Each row as "position:key:field:kind", plus the base key when there is one.
QStringList listed(const PlanDesigner& designer) {
    QStringList out;
    for (const PlanColumn& c : designer.columnModel().columns()) {
        QString line = QString::number(c.position) + u':' + c.shownKey() + u':' + c.field + u':' +
                       QString::number(c.kind);
        if (!c.alias2.isEmpty())
            line += QStringLiteral(":base=") + c.alias;
        out << line;
    }
    return out;
}

void select(PlanDesigner& designer, QTreeWidgetItem* node) {
    ASSERT_NE(node, nullptr);
    designer.generalTab->fieldTree->setCurrentItem(node);
}

// A drag of the designer's own, as the tree or the list starts it.
QMimeData* ownDrag(const PlanDesigner& designer, const QString& format) {
    auto* mime = new QMimeData;
    mime->setData(format, DragOwnerMark(designer.generalTab));
    return mime;
}

void drop(QWidget* target, QMimeData* mime, const QPoint& at) {
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    delete mime;
}

QPoint rowCentre(ColumnList* list, int row) {
    return list->visualRect(list->model()->index(row, 1)).center();
}

TEST_F(DesignerTest, RootsOfTheFieldTree) {
    auto designer = openDesigner(testing::kInCategory);
    FieldTree* tree = designer->generalTab->fieldTree;
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        roots << root->text(0) + u'|' + FieldTree::tag(root) + (root->font(0).bold() ? "|bold" : "") +
                     (root->isExpanded() ? "|open" : "");
    }
    EXPECT_EQ(roots, (QStringList{"主表( vwjc2)|0|open", "从表(vwjchw)|1|open", "按库区统计库存件数|11|open",
                                  "主表自定义字段|3|bold", "从表汇总字段|4|bold", "全局自定义字段|5|bold",
                                  "单元格自定义公式|6|bold"}));
    EXPECT_EQ(children(*designer, 0).first(), QStringLiteral("NULL"));
    EXPECT_EQ(children(*designer, 2), (QStringList{"A号库", "B号库", "C号库"}));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_TRUE(designer->generalTab->detailSummaryBox->isEnabled());

    // a category without detail view has neither detail root nor detail summary
    auto packing = openDesigner(testing::kPackingCategory);
    QStringList packingRoots;
    for (int i = 0; i < packing->generalTab->fieldTree->topLevelItemCount(); ++i)
        packingRoots << packing->generalTab->fieldTree->topLevelItem(i)->text(0);
    EXPECT_EQ(packingRoots,
              (QStringList{"主表( vwcc)", "主表自定义字段", "全局自定义字段", "单元格自定义公式"}));
    EXPECT_FALSE(packing->generalTab->detailSummaryBox->isEnabled());
    EXPECT_FALSE(packing->generalTab->masterDisplayList->isEnabled());
    EXPECT_EQ(packing->generalTab->masterDisplayList->currentIndex(), -1);
    // the fields a plan shows are not offered again
    auto plan = openDesigner(testing::kPackingCategory, QStringLiteral("标准装箱单"));
    EXPECT_FALSE(children(*plan, 0).contains(QStringLiteral("提单号")));
    EXPECT_TRUE(children(*plan, 0).contains(QStringLiteral("箱号")));
}

TEST_F(DesignerTest, AllMasterFieldsArriveInReverseTreeOrder) {
    auto designer = openDesigner(testing::kPalletCategory);
    const QStringList fields = children(*designer, 0); // "NULL" first
    ASSERT_GT(fields.size(), 3);
    designer->generalTab->addAllButton->click();
    QStringList expected;
    for (qsizetype i = fields.size() - 1; i >= 0; --i)
        expected << fields.at(i);
    QStringList shown;
    for (const PlanColumn& c : designer->columnModel().columns())
        shown << QString::number(c.position) + u':' + c.field;
    for (int i = 0; i < expected.size(); ++i)
        expected[i] = QString::number(i) + u':' + expected[i];
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(children(*designer, 0), QStringList{"NULL"});
    EXPECT_EQ(designer->columnModel().columns().last().shownKey(), QStringLiteral("mfd1"));
    EXPECT_EQ(designer->columnModel().columns().last().display, QStringLiteral(" "));

    // all back: the fields return sorted, the placeholder leaves
    designer->generalTab->removeAllButton->click();
    EXPECT_TRUE(designer->columnModel().columns().isEmpty());
    QStringList sorted = fields;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(children(*designer, 0), sorted);
}

TEST_F(DesignerTest, AddingAndRemovingByTheArrowButtons) {
    auto designer = openDesigner(testing::kOutCategory);
    GeneralTab* tab = designer->generalTab;
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList rows;
    };
    const Step steps[] = {
        {"a master field: no editor",
         [&] {
             select(*designer, node(*designer, 0, "箱号"));
             tab->addButton->click();
         },
         {"0:xh:箱号:0"}},
        {"a field with a second name, at the end while no row is selected",
         [&] {
             tab->columnList->clearSelection();
             select(*designer, node(*designer, 0, "英文船名"));
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:cm_en:英文船名:0:base=ywm"}},
        {"before the selected row",
         [&] {
             tab->columnList->focusRow(1);
             select(*designer, node(*designer, 0, "航次"));
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm"}},
        {"a detail field through the editor",
         [&] {
             tab->columnList->clearSelection();
             select(*designer, node(*designer, 1, "件数"));
             confirmEditor();
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm", "3:dfd1:件数:1"}},
        {"cancelling the editor adds nothing",
         [&] {
             select(*designer, node(*designer, 3));
             cancelEditor();
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm", "3:dfd1:件数:1"}},
        {"the second name comes back and goes again with the same keys",
         [&] {
             tab->columnList->focusRow(2);
             tab->removeButton->click();
             select(*designer, node(*designer, 0, "英文船名"));
             tab->columnList->clearSelection();
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:dfd1:件数:1", "3:cm_en:英文船名:0:base=ywm"}},
        {"a detail field comes back with its column",
         [&] {
             tab->columnList->focusRow(2);
             tab->removeButton->click();
             ASSERT_NE(node(*designer, 1, "件数"), nullptr);
             EXPECT_EQ(FieldTree::tag(node(*designer, 1, "件数")), QStringLiteral("js"));
             select(*designer, node(*designer, 1, "件数"));
             tab->columnList->clearSelection();
             confirmEditor();
             tab->addButton->click();
             EXPECT_EQ(designer->columnModel().columns().last().expression, QStringLiteral("js"));
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm", "3:dfd1:件数:1"}},
        {"a custom column of each root",
         [&] {
             for (int root : {3, 4, 5, 6}) {
                 tab->columnList->clearSelection();
                 select(*designer, node(*designer, root));
                 confirmEditor([](ColumnEditor& e) { e.expressionMemo->setPlainText(QStringLiteral("1")); });
                 tab->addButton->click();
             }
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm", "3:dfd1:件数:1",
          "4:mufd1:主表自定义字段1:3", "5:dufd1:从表汇总字段1:4", "6:gfd1:全局自定义字段1:5",
          "7:efd1:单元格公式字段1:6"}},
        {"data roots are no columns",
         [&] {
             select(*designer, node(*designer, 2));
             tab->addButton->click();
         },
         {"0:xh:箱号:0", "1:hc:航次:0", "2:cm_en:英文船名:0:base=ywm", "3:dfd1:件数:1",
          "4:mufd1:主表自定义字段1:3", "5:dufd1:从表汇总字段1:4", "6:gfd1:全局自定义字段1:5",
          "7:efd1:单元格公式字段1:6"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(listed(*designer), step.rows) << step.what;
    }
    EXPECT_FALSE(children(*designer, 0).contains(QStringLiteral("英文船名")));
    EXPECT_EQ(tab->columnList->currentRow(), 7); // the new row takes the focus
}

TEST_F(DesignerTest, SpreadsAndValuesFromTheTreeMenu) {
    auto designer = openDesigner(testing::kOutCategory);
    GeneralTab* tab = designer->generalTab;
    FieldTree* tree = tab->fieldTree;

    // a detail spread needs the detail summary
    select(*designer, node(*designer, 1, "件数"));
    Q_EMIT tree->popupMenu()->aboutToShow();
    EXPECT_TRUE(tree->addAsListAction()->isEnabled());
    tree->addAsListAction()->trigger();
    EXPECT_EQ(messages(), QStringList{ApplicationTitle() + "|请先选择\"从表汇总\"!|information|ok"});
    EXPECT_TRUE(designer->columnModel().columns().isEmpty());

    tab->detailSummaryBox->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        confirmEditor([](ColumnEditor& e) {
            EXPECT_EQ(e.headerEdit->text(), QStringLiteral("%s"));
            e.expressionMemo->setPlainText(QStringLiteral("js"));
            e.aggregateList->setCurrentText(QStringLiteral("sum"));
        });
        tree->addAsListAction()->trigger();
    }
    EXPECT_EQ(listed(*designer), (QStringList{"0:js_1:件数列表:2", "1:js_2:件数列表:2"}));
    EXPECT_NE(node(*designer, 1, "件数"), nullptr); // spreads leave the field in the tree
    EXPECT_EQ(designer->columnModel().column(1).display, QStringLiteral("%s"));

    // a master spread of the same column gets a key of its own
    select(*designer, node(*designer, 0, "件数"));
    confirmEditor([](ColumnEditor& e) { e.expressionMemo->setPlainText(QStringLiteral("js")); });
    tree->addAsListAction()->trigger();
    EXPECT_EQ(listed(*designer).last(), QStringLiteral("2:js_3:件数列表:8"));

    // values of a group leave the tree while they are columns
    select(*designer, node(*designer, 2, "L"));
    Q_EMIT tree->popupMenu()->aboutToShow();
    EXPECT_FALSE(tree->addAsListAction()->isEnabled());
    tab->columnList->clearSelection();
    confirmEditor();
    tab->addButton->click();
    EXPECT_EQ(listed(*designer).last(), QStringLiteral("3:defield1:L:11"));
    EXPECT_EQ(children(*designer, 2), QStringList{"F"});
    tab->RemoveColumn(3);
    EXPECT_EQ(children(*designer, 2), (QStringList{"F", "L"}));

    // a root offers nothing as a list
    select(*designer, node(*designer, 4));
    Q_EMIT tree->popupMenu()->aboutToShow();
    EXPECT_FALSE(tree->addAsListAction()->isEnabled());
}

TEST_F(DesignerTest, DragAndDropBetweenTreeAndList) {
    auto designer = openDesigner(testing::kPalletCategory);
    GeneralTab* tab = designer->generalTab;
    ColumnList* list = tab->columnList;
    for (const char* field : {"托号", "件数", "条码"}) {
        select(*designer, node(*designer, 0, QString::fromUtf8(field)));
        drop(list->viewport(), ownDrag(*designer, kFieldNodeFormat),
             QPoint(5, list->viewport()->height() - 5));
    }
    EXPECT_EQ(listed(*designer), (QStringList{"0:th:托号:0", "1:ts_js:件数:0", "2:charcode:条码:0"}));

    // a node dropped on a row goes before it
    select(*designer, node(*designer, 0, "品名"));
    drop(list->viewport(), ownDrag(*designer, kFieldNodeFormat), rowCentre(list, 1));
    EXPECT_EQ(listed(*designer),
              (QStringList{"0:th:托号:0", "1:ts_hwmc:品名:0", "2:ts_js:件数:0", "3:charcode:条码:0"}));

    // a row dropped on another moves before it; below the last row it moves to the end
    list->focusRow(3);
    drop(list->viewport(), ownDrag(*designer, kPlanColumnFormat), rowCentre(list, 0));
    EXPECT_EQ(listed(*designer),
              (QStringList{"0:charcode:条码:0", "1:th:托号:0", "2:ts_hwmc:品名:0", "3:ts_js:件数:0"}));
    EXPECT_EQ(list->currentRow(), 0);
    drop(list->viewport(), ownDrag(*designer, kPlanColumnFormat), QPoint(5, list->viewport()->height() - 5));
    EXPECT_EQ(listed(*designer),
              (QStringList{"0:th:托号:0", "1:ts_hwmc:品名:0", "2:ts_js:件数:0", "3:charcode:条码:0"}));
    EXPECT_EQ(list->currentRow(), 3);
    drop(list->viewport(), ownDrag(*designer, kPlanColumnFormat), rowCentre(list, 3)); // onto itself
    EXPECT_EQ(listed(*designer).last(), QStringLiteral("3:charcode:条码:0"));

    // a row dropped on the tree goes back
    list->focusRow(1);
    drop(tab->fieldTree->viewport(), ownDrag(*designer, kPlanColumnFormat), QPoint(5, 5));
    EXPECT_EQ(listed(*designer), (QStringList{"0:th:托号:0", "1:ts_js:件数:0", "2:charcode:条码:0"}));
    EXPECT_TRUE(children(*designer, 0).contains(QStringLiteral("品名")));

    // the master root is refused; other programs' drags are not taken
    select(*designer, node(*designer, 0));
    drop(list->viewport(), ownDrag(*designer, kFieldNodeFormat), QPoint(5, 5));
    EXPECT_EQ(designer->columnModel().rowCount(), 3);
    auto* foreign = new QMimeData;
    foreign->setData(kFieldNodeFormat, "1234");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    delete foreign;
}

TEST_F(DesignerTest, DoubleClickEditsSettingsButNotKeysOrKind) {
    auto designer = openDesigner(testing::kInCategory, QStringLiteral("进仓托盘明细"));
    GeneralTab* tab = designer->generalTab;
    const PlanColumn before = designer->columnModel().column(3); // 托号, a detail column
    ASSERT_EQ(before.kind, 1);
    confirmEditor([](ColumnEditor& e) {
        EXPECT_EQ(e.fieldNameEdit->text(), QStringLiteral("托号"));
        EXPECT_EQ(e.mergeFieldList->count(), 3); // the other merged rows
        e.widthEdit->setText(QStringLiteral("9"));
        e.totalList->setCurrentText(QStringLiteral("计数"));
    });
    QTest::mouseClick(tab->columnList->viewport(), Qt::LeftButton, {}, rowCentre(tab->columnList, 3));
    QTest::mouseDClick(tab->columnList->viewport(), Qt::LeftButton, {}, rowCentre(tab->columnList, 3));
    const PlanColumn after = designer->columnModel().column(3);
    EXPECT_EQ(after.width, QStringLiteral("9"));
    EXPECT_EQ(after.totalFunction, QStringLiteral("计数"));
    EXPECT_EQ(
        QStringList({after.alias, after.field, QString::number(after.kind), QString::number(after.position)}),
        QStringList(
            {before.alias, before.field, QString::number(before.kind), QString::number(before.position)}));

    cancelEditor();
    tab->editRow(3);
    EXPECT_EQ(designer->columnModel().column(3).width, QStringLiteral("9"));
}

} // namespace
} // namespace qadrex
