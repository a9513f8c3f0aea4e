// The designer window: opening, loading, the modes and how it looks.

#include "core/helppage.h"
#include "designerfixture.h"
#include "modalscript.h"
#include "printers.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmenu.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/pagetab.h"
#include "windows/grid/sortdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerTest;

TEST_F(DesignerTest, OpeningMakesTheMacroTableAndKeysWork) {
    testing::Execute(QStringLiteral("drop table pp2macro"));
    QList<QUrl> opened;
    const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto designer = openDesigner(testing::kInCategory, QStringLiteral("库存清单"));
    EXPECT_EQ(rows("select 1 from sysobjects where id=object_id('pp2macro')"), QStringList{"1"});
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("报表设计"));
    EXPECT_EQ(designer->tabs->tabText(1), QStringLiteral("页面设置&&过滤条件"));
    designer->activateWindow();
    designer->tabs->setCurrentIndex(1);
    // Enter in the page edits and lists moves on; the margins take digits and "." only
    PageTab* page = designer->pageTab;
    page->leftMarginEdit->clear();
    page->leftMarginEdit->setFocus();
    QTest::keyClicks(page->leftMarginEdit, QStringLiteral("x1.5-"));
    EXPECT_EQ(page->leftMarginEdit->text(), QStringLiteral("1.5"));
    QTest::keyClick(page->leftMarginEdit, Qt::Key_Return);
    EXPECT_TRUE(page->rightMarginEdit->hasFocus());
    page->paperList->setFocus();
    QTest::keyClick(page->paperList, Qt::Key_Return);
    EXPECT_FALSE(page->paperList->hasFocus());
    EXPECT_TRUE(designer->isVisible());
    QTest::keyClick(designer.get(), Qt::Key_F1);
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("FormCode=KEWMSfrmppm")));
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

TEST_F(DesignerTest, SwitchingCategoriesAndPlans) {
    auto designer = openDesigner(testing::kInCategory, QStringLiteral("库存清单"));
    ASSERT_FALSE(designer->columnModel().columns().isEmpty());
    designer->categoryList->setCurrentText(testing::kPackingCategory);
    EXPECT_EQ(designer->planList->currentIndex(), -1);
    EXPECT_NE(designer->planList->findText(QStringLiteral("标准装箱单")), -1);
    EXPECT_TRUE(designer->columnModel().columns().isEmpty());
    EXPECT_EQ(designer->generalTab->fieldTree->topLevelItem(0)->text(0), QStringLiteral("主表( vwcc)"));

    designer->planList->setCurrentText(QStringLiteral("标准装箱单"));
    EXPECT_EQ(designer->columnModel().rowCount(), 9);
    designer->generalTab->removeAllButton->click();
    designer->refreshButton->click(); // unsaved changes are dropped
    EXPECT_EQ(designer->columnModel().rowCount(), 9);

    // "附属表" designs the attachment plans of the plan shown
    QString attachment;
    testing::OnNextModal<PlanDesigner>([&attachment](PlanDesigner& d) {
        attachment = d.category() + u'/' + d.planName();
        d.closeButton->click();
    });
    designer->attachmentButton->click();
    EXPECT_EQ(attachment, QStringLiteral("装箱单/箱费用"));
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

// Pictures of every part for a person to look at (QADREX_SHOTS=<folder>, best on a real X display).
TEST_F(DesignerTest, LooksOfEveryPart) {
    auto designer = openDesigner(testing::kInCategory, QStringLiteral("进仓托盘明细"));
    shoot(designer.get(), "designer-general");
    designer->tabs->setCurrentIndex(1);
    shoot(designer.get(), "designer-page");
    designer->tabs->setCurrentIndex(5);
    shoot(designer.get(), "designer-ownsql");
    designer->tabs->setCurrentIndex(0);
    GeneralTab* tab = designer->generalTab;
    tab->columnList->focusRow(1);
    auto popup = [&designer](QMenu* menu, const QString& name) {
        menu->popup(designer->mapToGlobal(QPoint(300, 150)));
        QTest::qWait(50);
        shootScreen(name);
        menu->hide();
    };
    popup(tab->columnMenu, "designer-listmenu");
    popup(tab->fieldTree->popupMenu(), "designer-treemenu");
    for (int kind : {1, 6}) {
        PlanColumn column = designer->columnModel().column(1);
        column.kind = kind;
        ColumnEditor editor(column, {QStringLiteral("jcbh")});
        editor.show();
        QTest::qWait(50);
        shoot(&editor, QStringLiteral("editor-kind%1").arg(kind));
    }
    testing::OnNextModal<SortDialog>([](SortDialog& sort) {
        QTest::qWait(50);
        shoot(&sort, "designer-sort");
        sort.cancelButton()->click();
    });
    tab->sortButton->click();
}

} // namespace
} // namespace qadrex
