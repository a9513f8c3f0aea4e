// The designer's custom settings, macros and attachments, plan files and the check, driven
// through the window against a real appserver.

#include "core/system.h"
#include "designerfixture.h"
#include "printers.h"
#include "reports/planfile.h"
#include "server/rdm.h"
#include "windows/designer/attachmenttab.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/customgrids.h"
#include "windows/designer/customsettingstab.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/macrotab.h"
#include "windows/designer/pagetab.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerLinkTest;
using testing::DesignerTest;
using testing::Execute;

// A new plan of the packing list with the column 箱号, shown in the designer (not saved).
void newPlan(PlanDesigner& designer, ScriptedDialogs& dialogs, const QString& name) {
    dialogs.pushInput(name);
    designer.NewPlan();
    FieldTree* tree = designer.generalTab->fieldTree;
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QStringLiteral("箱号"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    tree->setCurrentItem(found.first());
    designer.generalTab->addButton->click();
    dialogs.clearCalls();
}

int planKeyOf(const QString& category, const QString& name) {
    return testing::QueryRows(
               QStringLiteral("select pp2id from pp2 where lb='%1' and mc='%2' and dynamiced=0")
                   .arg(category, name))
        .value(0)
        .toInt();
}

TEST_F(DesignerTest, CustomSettingsAreLoadedAndSavedWithThePlan) {
    const QString name = uniqueName("自定义");
    auto designer = openDesigner(testing::kPackingCategory);
    newPlan(*designer, m_dialogs, name);
    ASSERT_TRUE(designer->SavePlan());
    for (int i = 1; i <= 9; ++i)
        Execute(QStringLiteral("insert into pp2hz(lb,mc,field,sm,value,x,dynamiced) "
                               "values('装箱单','%1','xh','第%2行','count([xh])',%2,0)")
                    .arg(name)
                    .arg(i));
    Execute(QStringLiteral("insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) "
                           "values('装箱单','%1','头','','','抬头','',1,0)")
                .arg(name));

    auto reopened = openDesigner(testing::kPackingCategory, name);
    ExpressionGrid& expressions = *reopened->customSettingsTab->expressionGrid();
    FixedLineGrid& fixed = *reopened->customSettingsTab->fixedLineGrid();
    EXPECT_EQ(expressions.cellText(7, ExpressionGrid::CaptionColumn), "第8行");
    EXPECT_EQ(fixed.cellText(0, FixedLineGrid::ValueColumn), "抬头");
    // a head line typed with a row and column loses them when saved
    fixed.setCellText(0, FixedLineGrid::RowColumn, "3");
    fixed.setCellText(0, FixedLineGrid::ColColumn, "B");
    fixed.setCellText(2, FixedLineGrid::RowColumn, "[rows]+2");
    fixed.setCellText(2, FixedLineGrid::ColColumn, "C");
    fixed.setCellText(2, FixedLineGrid::ValueColumn, "盖章");
    reopened->tabs->setCurrentWidget(reopened->customSettingsPage);
    shoot(reopened.get(), "designer-custom-settings");
    ASSERT_TRUE(reopened->SavePlan());
    EXPECT_EQ(
        rows(QStringLiteral("select count(*),max(x) from pp2hz where lb='装箱单' and mc='%1'").arg(name)),
        QStringList{"8|8"});
    EXPECT_EQ(
        rows(QStringLiteral("select preaded,row,col,value,x from pp2string where lb='装箱单' and mc='%1' "
                            "order by x")
                 .arg(name)),
        (QStringList{"头|||抬头|1", "|[rows]+2|C|盖章|3"}));
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(DesignerTest, MacrosAndAttachmentsOfANewPlanJoinItAtItsFirstSave) {
    const QString name = uniqueName("宏和附属表");
    const QString attachment = uniqueName("附表");
    auto designer = openDesigner(testing::kPackingCategory);
    newPlan(*designer, m_dialogs, name);
    ASSERT_EQ(designer->planKey(), 0);
    EXPECT_TRUE(designer->macroTab->macroList().isEmpty());
    EXPECT_NE(designer->attachmentTab->masterBox()->findText("vwxhfy"), -1); // views listed on opening

    designer->tabs->setCurrentWidget(designer->macroPage);
    designer->macroTab->newButton()->click();
    designer->macroTab->nameEdit()->setText("调整行高");
    designer->macroTab->textEdit()->setPlainText("Rows(1).RowHeight = 30");
    designer->macroTab->saveButton()->click();
    designer->tabs->setCurrentWidget(designer->attachmentPage);
    designer->attachmentTab->newButton()->click();
    designer->attachmentTab->nameEdit()->setText(attachment);
    designer->attachmentTab->masterBox()->setEditText("vwxhfy");
    designer->attachmentTab->saveButton()->click();
    EXPECT_EQ(messages(), QStringList{});
    shoot(designer.get(), "designer-attachments");

    ASSERT_TRUE(designer->SavePlan());
    const int key = designer->planKey();
    ASSERT_GT(key, 0);
    EXPECT_EQ(rows(QStringLiteral("select mc from pp2macro where pp2id=%1").arg(key)),
              QStringList{"调整行高"});
    EXPECT_EQ(rows(QStringLiteral("select attmc,x,excelcol from pp4att where pp2id=%1").arg(key)),
              QStringList{attachment + "|1|1"});

    // the attachment plan designed since, then the attachment deleted after another save
    PlanStore attachmentPlans(rdm()->dt1, rdm()->dt2, 2);
    PrintPlan plan;
    plan.identity = {testing::kPackingCategory, attachment, 2};
    plan.columns = {PlanColumn()};
    plan.columns[0].alias = "fymc";
    plan.header = PlanHeader();
    plan.header->parentPlanId = key;
    attachmentPlans.savePlan(plan, 0);
    ASSERT_TRUE(designer->SavePlan());
    ASSERT_NE(designer->planKey(), key);
    m_dialogs.pushAnswer(Dialogs::Answer::Ok);
    designer->attachmentTab->deleteButton()->click();
    EXPECT_EQ(messages(), QStringList{ApplicationTitle() + "|真的要删除这条记录吗?|question|okcancel"});
    EXPECT_TRUE(
        rows(QStringLiteral("select 1 from pp2 where mc='%1' and dynamiced=2").arg(attachment)).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select 1 from pp4att where attmc='%1'").arg(attachment)).isEmpty());
}

// Exports the designer's plan through its button into path; the file's statements as text.
QString exportThroughButton(PlanDesigner& designer, ScriptedDialogs& dialogs, const QString& path) {
    dialogs.pushFileName(path);
    designer.exportButton->click();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PlanFile::Decode(file.readAll()).value_or(QString());
}

TEST_P(DesignerLinkTest, PlanFilesThroughTheButtons) {
    const QString name = uniqueName("导出");
    const QString title = ApplicationTitle();
    QTemporaryDir dir;
    auto designer = openDesigner(testing::kPackingCategory);
    newPlan(*designer, m_dialogs, name);
    designer->customSettingsTab->expressionGrid()->setCellText(0, ExpressionGrid::FieldColumn, "xh");
    designer->customSettingsTab->expressionGrid()->setCellText(0, ExpressionGrid::FormulaColumn,
                                                               "count([xh])");
    ASSERT_TRUE(designer->SavePlan());
    designer->macroTab->addMacro();
    designer->macroTab->nameEdit()->setText("宏");
    designer->macroTab->textEdit()->setPlainText("Sub A()\nEnd Sub");
    designer->macroTab->saveMacro();
    // an unsaved title goes into the file as shown
    designer->pageTab->titleMemo->setPlainText("装箱单\n第二行");
    designer->tabs->setCurrentWidget(designer->macroPage);
    shoot(designer.get(), "designer-macros");
    m_dialogs.clearCalls();
    const QString text = exportThroughButton(*designer, m_dialogs, dir.filePath("plan.rpp"));
    EXPECT_EQ(messages(), QStringList{title + "|导出完毕!|information|ok"});
    EXPECT_EQ(m_dialogs.calls().value(0).defaultText, testing::kPackingCategory + "_" + name);
    EXPECT_TRUE(text.startsWith(testing::kPackingCategory + "^^" + name + "\r\n"));
    EXPECT_TRUE(text.contains("'装箱单\r\n第二行'"));
    EXPECT_TRUE(text.contains("values(@pp2id,'宏','Sub A()\r\nEnd Sub')"));
    EXPECT_TRUE(text.contains("values('@@@@','####','xh','','count([xh])',1,0)"));

    // into the same category: the name is taken, the plan list shows the new name and it is loaded
    m_dialogs.clearCalls();
    m_dialogs.pushFileName(dir.filePath("plan.rpp"));
    designer->importButton->click();
    EXPECT_EQ(messages(), QStringList{});
    const QString imported = designer->planName();
    EXPECT_TRUE(
        QRegularExpression("^" + QRegularExpression::escape(name) + "\\d{7,9}$").match(imported).hasMatch())
        << imported.toStdString();
    EXPECT_NE(designer->planList->findText(name), -1);
    EXPECT_EQ(designer->planKey(), planKeyOf(testing::kPackingCategory, imported));
    EXPECT_EQ(designer->pageTab->titleMemo->toPlainText(), "装箱单\n第二行");
    EXPECT_EQ(designer->columnModel().columns().size(), 1);
    EXPECT_EQ(designer->macroTab->macroList().fieldByName("mc").asString(), "宏");
    EXPECT_EQ(designer->customSettingsTab->expressionGrid()->cellText(0, ExpressionGrid::FormulaColumn),
              "count([xh])");

    // into another category the name stays
    designer->categoryList->setCurrentIndex(designer->categoryList->findText(testing::kOutCategory));
    m_dialogs.pushFileName(dir.filePath("plan.rpp"));
    designer->importButton->click();
    EXPECT_EQ(designer->category(), testing::kOutCategory);
    EXPECT_EQ(designer->planName(), name);
    EXPECT_GT(designer->planKey(), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp1 where lb='%1' and mc='%2'")
                       .arg(testing::kOutCategory, name)),
              QStringList{"1"});
    Execute(QStringLiteral("delete from pp1 where lb='%1' and mc='%2'").arg(testing::kOutCategory, name));
    Execute(QStringLiteral("delete from pp2 where lb='%1' and mc='%2'").arg(testing::kOutCategory, name));
}

TEST_F(DesignerTest, ImportNeedsACategory) {
    auto designer = openDesigner(QStringLiteral("没有的类别"));
    QApplication::setActiveWindow(designer.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(designer.get()));
    designer->importButton->click();
    EXPECT_EQ(messages(), QStringList{ApplicationTitle() + "|请先选择一报表类别!|information|ok"});
    EXPECT_TRUE(designer->categoryList->hasFocus());
    EXPECT_EQ(m_dialogs.calls().size(), 1); // no file asked for
}

TEST_F(DesignerTest, TheCheckTestsThePlanAsLastSaved) {
    const QString name = uniqueName("校验");
    const QString title = ApplicationTitle();
    auto designer = openDesigner(testing::kPackingCategory);
    newPlan(*designer, m_dialogs, name);
    ASSERT_TRUE(designer->SavePlan());
    // a filter typed but not saved does not count
    designer->pageTab->masterFilterEdit->setText("nosuchcolumn=1");
    m_dialogs.clearCalls();
    designer->checkButton->click();
    EXPECT_EQ(messages(), QStringList{title + "|校验通过!|information|ok"});
    ASSERT_TRUE(designer->SavePlan());
    m_dialogs.clearCalls();
    designer->checkButton->click();
    EXPECT_EQ(
        messages(),
        QStringList{title + "|当前方案存在错误,错误代码如下:\rInvalid column name 'nosuchcolumn'.|error|ok"});
}

// DesignerLinkTest runs over both transports (instantiated with the designer's plan tests).

} // namespace
} // namespace qadrex
