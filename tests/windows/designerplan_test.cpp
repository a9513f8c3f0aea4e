// Plans made, saved, renamed and deleted in the designer, read back from the plan tables of a
// real appserver.

#include "core/session.h"
#include "core/system.h"
#include "designerfixture.h"
#include "modalscript.h"
#include "printers.h"
#include "server/rdm.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmenu.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/designer/fontpanel.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/pagetab.h"
#include "windows/designer/showdesigner.h"
#include "windows/grid/sortdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidgetItem>

namespace qadrex {
namespace {

using testing::DesignerLinkTest;
using testing::DesignerTest;
using testing::Execute;
using testing::OnNextModal;

const QString kColumnsOf = QStringLiteral(
    "select "
    "sx,field,width,alias,alias2,grouped,display,displayformat,sumfs,align,wraped,flhzed,flhzmc,font,merged,"
    "userfunc,userstr,wherestr,fieldlb,mergefs,mergefield,dynamiced from pp1 where lb='%1' and mc='%2' order "
    "by sx");
const QString kHeaderOf = QStringLiteral(
    "select paper,ori,leftmargin,rightmargin,topmargin,bottommargin,orderstr_ywm,orderstr_zwm,xed,detaillist,"
    "detailwherestr,masterwherestr,font0,font1,font2,mastergroup,onlydetailed,masterdisplay,tt,dynamiced,"
    "parentpp2id,usersql from pp2 where lb='%1' and mc='%2'");

void confirmEditor(std::function<void(ColumnEditor&)> fill = {}) {
    OnNextModal<ColumnEditor>([fill](ColumnEditor& editor) {
        if (fill)
            fill(editor);
        editor.okButton->click();
    });
}

// Adds the child of a root by "->" at the end of the list.
void addNode(PlanDesigner& designer, QTreeWidgetItem* node) {
    ASSERT_NE(node, nullptr);
    designer.generalTab->columnList->clearSelection();
    designer.generalTab->fieldTree->setCurrentItem(node);
    designer.generalTab->addButton->click();
}

QString keysOf(const PlanDesigner& designer) {
    QStringList keys;
    for (const PlanColumn& c : designer.columnModel().columns())
        keys << c.shownKey();
    return keys.join(u',');
}

PlanColumn planColumn(int kind, const QString& key, const QString& field) {
    PlanColumn c;
    c.kind = kind;
    c.alias = key;
    c.field = field;
    c.display = field;
    c.width = QStringLiteral("自动");
    c.align = QStringLiteral("自动");
    return c;
}

TEST_P(DesignerLinkTest, PlanBuiltFromTheTreeIsStoredAsShownAndReadBack) {
    const QString name = uniqueName("树上建的方案") + (GetParam() ? "-supertcp" : "-socket");
    auto designer = openDesigner(testing::kInCategory);
    GeneralTab* tab = designer->generalTab;
    addNode(*designer, node(*designer, 0, "进仓编号"));
    addNode(*designer, node(*designer, 0, "件数"));
    confirmEditor([](ColumnEditor& e) { e.widthEdit->setText(QStringLiteral("10")); });
    addNode(*designer, node(*designer, 1, "品名"));
    // a detail list needs the detail summary
    tab->detailSummaryBox->setChecked(true);
    tab->fieldTree->setCurrentItem(node(*designer, 1, "件数"));
    confirmEditor([](ColumnEditor& e) {
        e.expressionMemo->setPlainText(QStringLiteral("ts_js"));
        e.aggregateList->setCurrentText(QStringLiteral("sum"));
        e.formatEdit->setText(QStringLiteral("0"));
    });
    tab->fieldTree->addAsListAction()->trigger();
    // 进仓编号 merges equal cells; a custom column attaches to it
    tab->columnList->focusRow(0);
    tab->columnMenu->item(QStringLiteral("相同内容单元格合并"))->trigger();
    QFont bold(QStringLiteral("黑体"));
    bold.setPointSize(10);
    m_dialogs.pushFont(bold);
    confirmEditor([](ColumnEditor& e) {
        EXPECT_EQ(e.mergeFieldList->count(), 1);
        e.headerEdit->setText(QStringLiteral("双倍件数"));
        e.expressionMemo->setPlainText(QStringLiteral("js*2"));
        e.widthEdit->setText(QStringLiteral("8"));
        e.alignList->setCurrentText(QStringLiteral("居右"));
        e.mergeList->setCurrentIndex(1);
        e.mergeModeList->setCurrentIndex(2);
        e.mergeFieldList->setCurrentText(QStringLiteral("jcbh"));
        e.subtotalList->setCurrentIndex(1);
        e.subtotalCaptionEdit->setText(QStringLiteral("小计"));
        e.fontPanel->chooseFont();
    });
    addNode(*designer, node(*designer, 3));
    confirmEditor([](ColumnEditor& e) { e.aggregateList->setCurrentText(QStringLiteral("sum")); });
    addNode(*designer, node(*designer, 2, "A号库"));
    // 进仓编号 becomes the grouping key
    confirmEditor([](ColumnEditor& e) { e.summaryConditionBox->setChecked(true); });
    tab->editRow(0);
    ASSERT_EQ(keysOf(*designer), QStringLiteral("jcbh,js,dfd1,ts_js_1,mufd1,defield1"));

    PageTab* page = designer->pageTab;
    page->paperList->setCurrentIndex(1);
    page->orientationList->setCurrentIndex(1);
    page->leftMarginEdit->setText(QStringLiteral("10"));
    page->rightMarginEdit->setText(QStringLiteral("12.5"));
    page->topMarginEdit->setText(QStringLiteral("15"));
    page->titleMemo->setPlainText(QStringLiteral("第一行\n第二行"));
    page->masterFilterEdit->setText(QStringLiteral("jcqr=1"));
    page->detailFilterEdit->setText(QStringLiteral("ts_js>0"));
    QFont heading(QStringLiteral("黑体"));
    heading.setPointSize(12);
    heading.setBold(true);
    m_dialogs.pushFont(heading);
    page->captionFontPanel->chooseFont();
    designer->ownSqlMemo->setPlainText(QStringLiteral("-- 无"));
    tab->rowNumbersBox->setChecked(true);
    tab->masterDisplayList->setCurrentIndex(2);
    OnNextModal<SortDialog>([](SortDialog& sort) {
        EXPECT_EQ(sort.keyList(1)->count(), 6); // "<无>" and every column but the detail list
        sort.keyList(1)->setCurrentText(QStringLiteral("进仓编号"));
        sort.descendingButton(1)->setChecked(true);
        sort.okButton()->click();
    });
    tab->sortButton->click();
    EXPECT_EQ(tab->sortBox->text(), QStringLiteral("进仓编号 降序"));

    m_dialogs.clearCalls();
    m_dialogs.pushInput(name);
    ASSERT_TRUE(designer->SavePlan());
    const QString title = ApplicationTitle();
    const QString warning = title + "|主表字段或从表字段都必须同时作为条件汇总字段!|warning|ok";
    EXPECT_EQ(messages(), (QStringList{warning, warning}));
    EXPECT_EQ(m_dialogs.calls().first().text, QStringLiteral("请输入新增打印方案的名称:"));
    EXPECT_EQ(designer->planList->currentText(), name);

    const QString in = testing::kInCategory;
    EXPECT_EQ(rows(kColumnsOf.arg(in, name)),
              (QStringList{
                  "0|进仓编号|自动|jcbh||True|进仓编号|||自动|False|False|||True||||0|0||0",
                  "1|件数|自动|js||False|件数|||自动|False|False|||False||||0|0||0",
                  "2|品名|10|dfd1||False|品名|||自动|False|False|||False||ts_hwmc||1|0||0",
                  "3|件数列表|自动|ts_js_1||False|%s|0||自动|False|False|||False|sum|ts_js||2|0||0",
                  "4|主表自定义字段1|8|mufd1||False|双倍件数|||居右|False|True|小计|黑体;10;clBlack|True||js*"
                  "2||3|2|jcbh|0",
                  "5|A号库|自动|defield1||False|A号库|||自动|False|False|||False|sum|||11|0||0",
              }));
    EXPECT_EQ(rows(kHeaderOf.arg(in, name)),
              QStringList{"124|2|10|12|15|20|jcbh desc|进仓编号 "
                          "降序|True|1|ts_js>0|jcqr=1|黑体;12;clBlack;粗体|||jcbh|False|2|"
                          "第一行\r\n第二行|0|0|-- 无"});

    // read back into a designer of its own
    auto again = openDesigner(in, name);
    QList<PlanColumn> shown = again->columnModel().columns();
    QList<PlanColumn> saved = designer->columnModel().columns();
    ASSERT_EQ(shown.size(), saved.size());
    for (int row = 0; row < shown.size(); ++row)
        for (int column = 0; column < ColumnListModel::ColumnCount; ++column)
            EXPECT_EQ(again->columnModel().index(row, column).data().toString(),
                      designer->columnModel().index(row, column).data().toString())
                << row << ':' << ColumnListModel::caption(column).toStdString();
    EXPECT_EQ(again->pageTab->paperList->currentIndex(), 1);
    EXPECT_EQ(again->pageTab->orientationList->currentIndex(), 1);
    EXPECT_EQ(again->pageTab->rightMarginEdit->text(), QStringLiteral("12"));
    EXPECT_EQ(again->pageTab->titleMemo->toPlainText(), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(again->pageTab->captionFontPanel->planFontText(), QStringLiteral("黑体;12;clBlack;粗体"));
    EXPECT_FALSE(again->pageTab->headFontPanel->isCustom());
    EXPECT_EQ(again->generalTab->sortBox->text(), QStringLiteral("进仓编号 降序"));
    EXPECT_TRUE(again->generalTab->detailSummaryBox->isChecked());
    EXPECT_TRUE(again->generalTab->rowNumbersBox->isChecked());
    EXPECT_EQ(again->generalTab->masterDisplayList->currentIndex(), 2);
    EXPECT_EQ(again->ownSqlMemo->toPlainText(), QStringLiteral("-- 无"));
    EXPECT_FALSE(children(*again, 0).contains(QStringLiteral("进仓编号")));
    EXPECT_FALSE(children(*again, 1).contains(QStringLiteral("品名")));
    EXPECT_TRUE(children(*again, 1).contains(QStringLiteral("件数"))); // lists leave their field
    const int firstKey = again->planKey();
    EXPECT_GT(firstKey, 0);

    // saving again writes the same rows under a new key
    m_dialogs.clearCalls();
    ASSERT_TRUE(again->SavePlan());
    EXPECT_GT(again->planKey(), firstKey);
    EXPECT_EQ(rows(kColumnsOf.arg(in, name)).size(), 6);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp2 where lb='%1' and mc='%2'").arg(in, name)),
              QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Transports, DesignerLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "supertcp" : "socket");
                         });

TEST_F(DesignerTest, EverySaveCheckWithItsMessage) {
    const QString title = ApplicationTitle();
    const PlanColumn master = planColumn(0, "ts_hh", "货号");
    PlanColumn groupedMaster = master;
    groupedMaster.grouped = true;
    const PlanColumn detail = planColumn(1, "dfd1", "品名");
    PlanColumn unnamed = planColumn(3, "mufd1", "主表自定义字段1");
    unnamed.display.clear();
    PlanColumn copiesB = planColumn(0, "th", "托号");
    copiesB.merged = true;
    copiesB.mergeMode = 1;
    copiesB.mergeField = QStringLiteral("ts_js");
    PlanColumn copiesA = planColumn(0, "ts_js", "件数");
    copiesA.merged = true;
    copiesA.mergeMode = 2;
    copiesA.mergeField = QStringLiteral("th");
    struct Case {
        const char* what;
        QList<PlanColumn> columns;
        bool detailSummary;
        QString leftMargin;
        QStringList said;
        bool written;
    };
    const Case cases[] = {
        {"no column",
         {},
         false,
         "20",
         {title + "|你要保存的打印方案没有选取任何字段!|information|ok"},
         false},
        {"a column without header",
         {master, unnamed},
         false,
         "20",
         {title + "|第2列的显示名称不能为空值!|warning|ok"},
         false},
        {"a detail list without detail summary",
         {master, planColumn(2, "ts_js_1", "件数列表")},
         false,
         "20",
         {title + "|从表未汇总不能存在列表字段!|warning|ok"},
         false},
        {"a master summary without grouped master",
         {master, planColumn(7, "mufd1", "主表自定义字段1")},
         false,
         "20",
         {title + "|有主表汇总字段或主表列表字段存在必须有被汇总的主表字段存在!|warning|ok"},
         false},
        {"a master list and nothing grouped",
         {planColumn(8, "ts_js_1", "件数列表"), detail},
         true,
         "20",
         {title + "|请增加条件汇总字段!|warning|ok"},
         false},
        {"two columns with one key",
         {master, planColumn(0, "ts_hh", "货号2")},
         false,
         "20",
         {title + "|第2列与第1列的别名都是\"ts_hh\",请删除其中一列后再保存!|warning|ok"},
         false},
        {"merges referring to each other",
         {master, copiesB, copiesA},
         false,
         "20",
         {title + "|第2列的单元格合并字段与其他列互相引用(拷贝或依附),请修改合并方式后再保存!|warning|ok"},
         false},
        {"a margin that is no number",
         {master},
         false,
         "1.2.",
         {title + "|请输入正确的左边距!|information|ok"},
         false},
        {"an empty margin", {master}, false, "", {title + "|请输入正确的左边距!|information|ok"}, false},
        {"ungrouped columns only warn",
         {groupedMaster, detail},
         true,
         "20",
         {title + "|主表字段或从表字段都必须同时作为条件汇总字段!|warning|ok"},
         true},
        {"detail columns only pass without grouping",
         {detail, planColumn(2, "ts_js_1", "件数列表")},
         true,
         "20",
         {},
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = uniqueName("检查") + QString::number(++n);
        auto designer = openDesigner(testing::kInCategory);
        m_dialogs.pushInput(name);
        designer->NewPlan();
        designer->columnModel().setColumns(c.columns);
        designer->generalTab->detailSummaryBox->setChecked(c.detailSummary);
        designer->pageTab->leftMarginEdit->setText(c.leftMargin);
        m_dialogs.clearCalls();
        EXPECT_EQ(designer->SavePlan(), c.written) << c.what;
        EXPECT_EQ(messages(), c.said) << c.what;
        const QStringList stored =
            rows(QStringLiteral("select onlydetailed from pp2 where lb='%1' and mc='%2'")
                     .arg(testing::kInCategory, name));
        EXPECT_EQ(stored.size(), c.written ? 1 : 0) << c.what;
        EXPECT_EQ(rows(QStringLiteral("select count(*) from pp1 where mc='%1'").arg(name)),
                  QStringList{c.written ? QString::number(c.columns.size()) : "0"})
            << c.what;
    }
    // the last plan has detail columns only
    EXPECT_EQ(
        rows(QStringLiteral("select onlydetailed from pp2 where mc='%1'").arg(uniqueName("检查") + "11")),
        QStringList{"True"});
}

TEST_F(DesignerTest, NewRenameAndDeleteAPlan) {
    const QString title = ApplicationTitle();
    const QString taken =
        title + "|该报表类别下已经存在该名称的打印方案,请重新输入打印方案的名称!|information|ok";
    const QString name = uniqueName("新方案");
    const QString renamed = uniqueName("改名后");
    auto designer = openDesigner(testing::kPalletCategory, QStringLiteral("托明细"));
    ASSERT_GT(designer->planKey(), 0);
    EXPECT_EQ(designer->generalTab->sortBox->text(), QStringLiteral("托号"));

    m_dialogs.pushInput(QStringLiteral("托明细"));
    designer->newButton->click();
    EXPECT_EQ(messages(), QStringList{taken});
    EXPECT_EQ(designer->planName(), QStringLiteral("托明细"));

    m_dialogs.clearCalls();
    m_dialogs.pushInput(name);
    designer->newButton->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(designer->planName(), name);
    EXPECT_EQ(designer->planKey(), 0);
    EXPECT_TRUE(designer->columnModel().columns().isEmpty());
    EXPECT_EQ(designer->pageTab->orientationList->currentIndex(), 0);                       // page defaults
    EXPECT_EQ(designer->pageTab->titleMemo->toPlainText(), QStringLiteral("进仓托明细\n")); // kept
    EXPECT_EQ(designer->generalTab->sortBox->text(), QStringLiteral("托号"));               // kept
    EXPECT_TRUE(
        rows(QStringLiteral("select mc from pp2 where mc='%1'").arg(name)).isEmpty()); // nothing written

    // the sort kept from the other plan names a column this plan lacks: it is not stored
    addNode(*designer, node(*designer, 0, "件数"));
    ASSERT_TRUE(designer->SavePlan());
    EXPECT_EQ(
        rows(QStringLiteral("select orderstr_ywm,orderstr_zwm,tt from pp2 where lb='进仓托打印' and mc='%1'")
                 .arg(name)),
        QStringList{"||进仓托明细\r\n"});
    EXPECT_EQ(designer->generalTab->sortBox->text(), QString());

    m_dialogs.clearCalls();
    m_dialogs.pushInput(QStringLiteral("托明细"));
    designer->renameButton->click();
    EXPECT_EQ(messages(), QStringList{taken});
    EXPECT_EQ(m_dialogs.calls().first().defaultText, name);
    m_dialogs.clearCalls();
    m_dialogs.pushInput(renamed);
    designer->renameButton->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(designer->planName(), renamed);
    EXPECT_EQ(rows(QStringLiteral("select mc from pp2 where mc in('%1','%2')").arg(name, renamed)),
              QStringList{renamed});
    EXPECT_EQ(rows(QStringLiteral("select mc from pp1 where mc in('%1','%2')").arg(name, renamed)),
              QStringList{renamed});

    m_dialogs.clearCalls();
    m_dialogs.pushAnswer(Dialogs::Answer::No);
    designer->deleteButton->click();
    EXPECT_EQ(messages(), QStringList{title + "|真的要删除这个打印方案吗?|question|yesno"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp2 where mc='%1'").arg(renamed)), QStringList{"1"});
    m_dialogs.pushAnswer(Dialogs::Answer::Yes);
    designer->deleteButton->click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp2 where mc='%1'").arg(renamed)), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp1 where mc='%1'").arg(renamed)), QStringList{"0"});
    EXPECT_EQ(designer->planList->findText(renamed), -1);
    EXPECT_EQ(designer->planList->currentIndex(), 0); // the first remaining plan, loaded
    EXPECT_EQ(designer->planKey(),
              rows(QStringLiteral("select pp2id from pp2 where lb='进仓托打印' and mc='%1' and dynamiced=0")
                       .arg(designer->planName()))
                  .value(0)
                  .toInt());
}

TEST_F(DesignerTest, SavingUnderNoNameWhenTheQuestionIsCancelled) {
    auto designer = openDesigner(testing::kPalletCategory);
    addNode(*designer, node(*designer, 0, "托号"));
    ASSERT_TRUE(designer->SavePlan()); // the name question is cancelled
    EXPECT_EQ(rows("select count(*) from pp1 where lb='进仓托打印' and mc=''"), QStringList{"1"});
    EXPECT_EQ(rows("select masterdisplay,detaillist from pp2 where lb='进仓托打印' and mc=''"),
              QStringList{"-1|0"});
    Execute("delete from pp1 where mc=''");
    Execute("delete from pp2 where mc=''");
}

TEST_F(DesignerTest, LoadingWhatIsThereAndWhatIsNot) {
    // a category that is none of the four: nothing to choose, nothing loaded
    auto none = openDesigner(QStringLiteral("没有的类别"));
    EXPECT_EQ(none->categoryList->count(), 4);
    EXPECT_EQ(none->categoryList->currentIndex(), -1);
    EXPECT_EQ(none->generalTab->fieldTree->topLevelItemCount(), 0);
    EXPECT_TRUE(none->columnModel().columns().isEmpty());

    // only a header row: no columns, its page settings, and it is not listed (lists come from columns)
    const QString headerOnly = uniqueName("只有表头");
    Execute(QStringLiteral(
                "insert into pp2(lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,dynamiced,"
                "masterdisplay,tt) values('装箱单','%1',8,2,5,6,7,8,0,-1,'表头')")
                .arg(headerOnly));
    auto designer = openDesigner(testing::kPackingCategory, headerOnly);
    EXPECT_EQ(designer->planList->currentIndex(), -1);
    designer->LoadPlan(testing::kPackingCategory, headerOnly);
    EXPECT_GT(designer->planKey(), 0);
    EXPECT_TRUE(designer->columnModel().columns().isEmpty());
    EXPECT_EQ(designer->pageTab->paperList->currentText(), QStringLiteral("A3纸(297×420)"));
    EXPECT_EQ(designer->pageTab->orientationList->currentText(), QStringLiteral("横向"));
    EXPECT_EQ(designer->pageTab->bottomMarginEdit->text(), QStringLiteral("8"));
    // with a column it is listed, and a save stores its paper code again
    Execute(
        QStringLiteral("insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,fieldlb,dynamiced) "
                       "values('装箱单','%1','0','箱号','自动','xh','',0,'箱号',0,0)")
            .arg(headerOnly));
    auto listed = openDesigner(testing::kPackingCategory, headerOnly);
    EXPECT_EQ(listed->planName(), headerOnly);
    ASSERT_TRUE(listed->SavePlan());
    EXPECT_EQ(rows(QStringLiteral("select paper,ori,masterdisplay from pp2 where mc='%1'").arg(headerOnly)),
              QStringList{"8|2|-1"});

    // only column rows: listed, shown with the page defaults and key 0
    const QString columnsOnly = uniqueName("只有列");
    Execute(
        QStringLiteral("insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,fieldlb,dynamiced) "
                       "values('装箱单','%1','7','箱号','自动','xh','',0,'箱号',0,0)")
            .arg(columnsOnly));
    auto columns = openDesigner(testing::kPackingCategory, columnsOnly);
    EXPECT_EQ(columns->planName(), columnsOnly);
    EXPECT_EQ(columns->planKey(), 0);
    EXPECT_EQ(keysOf(*columns), QStringLiteral("xh"));
    EXPECT_EQ(columns->columnModel().column(0).position, 7); // loading keeps the stored place
    EXPECT_EQ(columns->pageTab->paperList->currentIndex(), 0);
    EXPECT_EQ(columns->pageTab->leftMarginEdit->text(), QStringLiteral("20"));
    EXPECT_FALSE(children(*columns, 0).contains(QStringLiteral("箱号")));
}

TEST_F(DesignerTest, ANewPlanLeavesTheMacrosAndAttachmentsOfThePlanShownBefore) {
    const QString name = uniqueName("另一个");
    const int standard =
        rows("select pp2id from pp2 where lb='装箱单' and mc='标准装箱单' and dynamiced=0").value(0).toInt();
    Execute(QStringLiteral("insert into pp2macro(pp2id,mc,macro) values(%1,'宏','Sub A()')").arg(standard));
    auto designer = openDesigner(testing::kPackingCategory, QStringLiteral("标准装箱单"));
    ASSERT_EQ(designer->planKey(), standard);
    EXPECT_EQ(designer->extras().attachments.size(), 1);
    EXPECT_EQ(designer->extras().macros.size(), 1);
    m_dialogs.pushInput(name);
    designer->NewPlan();
    EXPECT_TRUE(designer->extras().macros.isEmpty());
    addNode(*designer, node(*designer, 0, "箱号"));
    ASSERT_TRUE(designer->SavePlan());
    EXPECT_NE(designer->planKey(), standard);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp2macro where pp2id=%1").arg(standard)),
              QStringList{"1"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp4att where pp2id=%1").arg(standard)),
              QStringList{"1"});
    Execute(QStringLiteral("delete from pp2macro where pp2id=%1").arg(standard));
}

TEST_F(DesignerTest, AttachmentMode) {
    const QString title = ApplicationTitle();
    ClientDataSet& dt1 = rdm()->dt1;
    ClientDataSet& dt2 = rdm()->dt2;
    ShowAttachmentDesigner(dt1, dt2, 0, QStringLiteral("标准装箱单"), QString(), {});
    ShowAttachmentDesigner(dt1, dt2, 0, QString(), testing::kPackingCategory, {});
    ShowAttachmentDesigner(dt1, dt2, 0, QStringLiteral("装箱单(模板)"), testing::kPackingCategory, {});
    EXPECT_EQ(messages(), (QStringList{title + "|请先选择报表类别!|information|ok",
                                       title + "|请先选择报表打印方案名称!|information|ok",
                                       title + "|当前打印方案未设置附加表!|information|ok"}));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<PlanDesigner*>(window) && window->isVisible());

    const int parent =
        rows("select pp2id from pp2 where lb='装箱单' and mc='标准装箱单' and dynamiced=0").value(0).toInt();
    m_dialogs.clearCalls();
    bool seen = false;
    OnNextModal<PlanDesigner>([&](PlanDesigner& d) {
        seen = true;
        EXPECT_EQ(d.mode(), PlanDesigner::Mode::Attachment);
        EXPECT_EQ(d.planKind(), 2);
        EXPECT_EQ(d.parentKey(), parent);
        EXPECT_EQ(d.categoryList->count(), 1);
        EXPECT_EQ(d.category(), testing::kPackingCategory);
        EXPECT_EQ(d.planName(), QStringLiteral("箱费用"));
        EXPECT_EQ(d.planList->count(), 1);
        EXPECT_EQ(d.planLabel->text(), QStringLiteral("附属表"));
        EXPECT_EQ(d.tabs->tabText(1), QStringLiteral("过滤条件"));
        EXPECT_FALSE(d.pageTab->pagePanel->isVisible());
        for (QWidget* page : {d.customSettingsPage, d.macroPage, d.attachmentPage})
            EXPECT_FALSE(d.tabs->isTabVisible(d.tabs->indexOf(page)));
        for (QPushButton* hidden : {d.attachmentButton, d.importButton, d.exportButton})
            EXPECT_FALSE(hidden->isVisible());
        for (QPushButton* disabled : {d.renameButton, d.newButton, d.deleteButton})
            EXPECT_FALSE(disabled->isEnabled());
        EXPECT_EQ(keysOf(d), QStringLiteral("fymc,sl,dj,je,bz"));
        const int before = d.planKey();
        EXPECT_GT(before, 0);
        shoot(&d, "designer-attachment");
        // no category of kind 2 in pp4: nothing to sort by
        d.generalTab->sortButton->click();
        EXPECT_EQ(messages(), QStringList{title + "|请先选择报表类别!|warning|ok"});
        ASSERT_TRUE(d.SavePlan());
        EXPECT_NE(d.planKey(), before);
        EXPECT_EQ(rows(QStringLiteral("select dynamiced,parentpp2id,masterdisplay from pp2 where pp2id=%1")
                           .arg(d.planKey())),
                  QStringList{"2|" + QString::number(parent) + "|-1"});
        EXPECT_EQ(rows("select count(*) from pp1 where lb='装箱单' and mc='箱费用' and dynamiced=2"),
                  QStringList{"5"});
        d.closeButton->click();
    });
    ShowAttachmentDesigner(dt1, dt2, 0, QStringLiteral("标准装箱单"), testing::kPackingCategory, {});
    EXPECT_TRUE(seen);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from pp4att where pp2id=%1").arg(parent)),
              QStringList{"1"});
}

TEST_F(DesignerTest, OpeningNeedsTheRightWhenRightsAreAsked) {
    const QString rights = Session.Rights;
    Session.Rights = QStringLiteral("35");
    ShowPlanDesigner(rdm()->dt1, rdm()->dt2, 0, {}, testing::kInCategory, QStringLiteral("7"));
    EXPECT_EQ(messages(), QStringList{ApplicationTitle() + "|对不起,您没有这个权限!|information|ok"});
    QString opened;
    OnNextModal<PlanDesigner>([&opened](PlanDesigner& d) {
        opened = d.category() + u'/' + d.planName();
        d.close();
    });
    ShowPlanDesigner(rdm()->dt1, rdm()->dt2, 0, QStringLiteral("库存清单"), testing::kInCategory,
                     QStringLiteral("57"));
    EXPECT_EQ(opened, QStringLiteral("货代进仓列表打印/库存清单"));
    Session.Rights = rights;
}

} // namespace
} // namespace qadrex
