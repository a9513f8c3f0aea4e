// The designer window: opening, loading, the modes and how it looks.

#include "designerfixture.h"
#include "modalscript.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmenu.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/pagetab.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerTest;

TEST_F(DesignerTest, LooksOfEveryPart) {
    auto designer = openDesigner(testing::kInCategory, QStringLiteral("进仓托盘明细"));
    shoot(designer.get(), "designer-general");
    designer->tabs->setCurrentIndex(1);
    shoot(designer.get(), "designer-page");
    designer->tabs->setCurrentIndex(5);
    shoot(designer.get(), "designer-ownsql");
    designer->tabs->setCurrentIndex(0);
    designer->generalTab->columnList->focusRow(1);
    designer->generalTab->columnMenu->updateItems();
    shoot(designer->generalTab->columnMenu, "designer-listmenu");
    designer->generalTab->fieldTree->popupMenu()->adjustSize();
    shoot(designer->generalTab->fieldTree->popupMenu(), "designer-treemenu");
    ColumnEditor editor(designer->columnModel().column(1), {});
    editor.show();
    shoot(&editor, "editor");
}

} // namespace
} // namespace qadrex
