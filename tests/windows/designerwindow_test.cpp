// The designer window: opening, loading, the modes and how it looks.

#include "designerfixture.h"
#include "modalscript.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmenu.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/pagetab.h"
#include "windows/grid/sortdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerTest;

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
