// The plan store against a real appserver: saves, reads, renames, deletes, macros and
// attachments, and saves that fail half-way.

#include "core/scripteddialogs.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "reportfixture.h"
#include "reports/planfont.h"
#include "reports/planstatements.h"
#include "reports/planstore.h"
#include "sampleplans.h"
#include "server/rdm.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::AsStored;
using testing::Execute;
using testing::ExpectSamePlan;
using testing::FullPlan;
using testing::LinkSetup;
using testing::PlanColumnOf;
using testing::QueryRows;

class PlanStoreTest : public ::testing::TestWithParam<LinkSetup> {
protected:
    void SetUp() override { testing::ConnectClient(GetParam().superTcp, GetParam().kind); }
    void TearDown() override { testing::DisconnectClient(); }

    // Each test and link works on plans of a category of its own.
    QString category(const char* name) const {
        return QString::fromUtf8(name) + u'-' + QString::fromStdString(testing::LinkName(GetParam()));
    }
    PlanStore store(int kind = 0) { return PlanStore(rdm()->dt1, rdm()->dt2, kind); }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_P(PlanStoreTest, SavedPlanReadsBackAsItWasWritten) {
    const QString lb = category("往返");
    const PrintPlan plan = FullPlan(lb, "O'Neil的方案");
    PlanStore plans = store();
    EXPECT_FALSE(plans.isNameTaken(lb, plan.identity.name));
    const int planId = plans.savePlan(plan, 0);
    EXPECT_GT(planId, 0);

    const PrintPlan read = plans.readPlan(lb, plan.identity.name);
    ASSERT_TRUE(read.header);
    EXPECT_EQ(read.header->planId, planId);
    ExpectSamePlan(read, AsStored(plan, read));
    EXPECT_EQ(read.columns[0].shownKey(), QStringLiteral("cm_en"));
    EXPECT_EQ(read.header->groupKeys, QStringLiteral("cm_en"));
    EXPECT_FALSE(read.header->onlyDetailed);
    EXPECT_EQ(read.columns[1].font, QStringLiteral("黑体;9;clBlack"));
    EXPECT_EQ(ParsePlanFontText(read.columns[0].font), (PlanFont{"宋体", 12, 0x0000FF, true, true, false}));
    EXPECT_EQ(ParseCellFontText(read.fixedLines[0].font), (PlanFont{"宋体", 12, 0, true, false, true}));

    EXPECT_EQ(plans.planNames(lb), QStringList{plan.identity.name});
    EXPECT_TRUE(plans.isNameTaken(lb, plan.identity.name));
    EXPECT_TRUE(plans.isNameTakenForImport(lb, plan.identity.name));
    // the same name under another kind or category is free
    EXPECT_FALSE(store(2).isNameTaken(lb, plan.identity.name));
    EXPECT_FALSE(plans.isNameTaken(lb + u'x', plan.identity.name));
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

TEST_P(PlanStoreTest, ResaveMovesMacrosAttachmentsAndAttachmentPlans) {
    const QString lb = category("重存");
    PlanStore plans = store();
    plans.ensureMacroTable();
    PrintPlan other = FullPlan(lb, "另一个");
    const int otherId = plans.savePlan(other, 0);
    // rows entered before the plan's first save carry key 0 and join it then
    const int early = plans.addMacro(0, "早'宏", "Range(\"A1\").Select");

    PrintPlan plan = FullPlan(lb, "主方案");
    const int first = plans.savePlan(plan, 0);
    const int macro = plans.addMacro(first, "宏2", "x");
    PlanAttachment attachment;
    attachment.planId = first;
    attachment.name = "附表'1";
    attachment.order = 1;
    attachment.masterTable = "vwcc";
    attachment.masterField1 = "xhid";
    attachment.detailField1 = "xhid";
    attachment.attachmentId = plans.addAttachment(attachment);
    PrintPlan attachmentPlan;
    attachmentPlan.identity = {lb, attachment.name, 2};
    attachmentPlan.header = PlanHeader();
    attachmentPlan.header->parentPlanId = first;
    attachmentPlan.columns = {PlanColumnOf(0, "xh", "箱号")};
    store(2).savePlan(attachmentPlan, 0);

    const int second = plans.savePlan(plan, first);
    EXPECT_NE(second, first);
    const PrintPlan read = plans.readPlan(lb, "主方案");
    ASSERT_EQ(read.macros.size(), 2);
    EXPECT_EQ(read.macros[0].macroId, macro); // ordered by name: 宏2 before 早'宏
    EXPECT_EQ(read.macros[1].macroId, early);
    for (const PlanMacro& m : read.macros)
        EXPECT_EQ(m.planId, second);
    ASSERT_EQ(read.attachments.size(), 1);
    EXPECT_EQ(read.attachments[0].planId, second);
    EXPECT_EQ(read.attachments[0].name, attachment.name);
    EXPECT_EQ(store(2).readPlan(lb, attachment.name).header->parentPlanId, second);
    // the other plan's key 0 as parent stays: only attachment plans follow a plan's key
    EXPECT_EQ(QueryRows(QStringLiteral("select parentpp2id from pp2 where pp2id=%1").arg(otherId)),
              QStringList{"0"});
    EXPECT_EQ(QueryRows(QStringLiteral("select parentpp2id from pp2 where pp2id=%1").arg(second)),
              QStringList{"0"});
    EXPECT_TRUE(QueryRows(QStringLiteral("select 1 from pp2 where pp2id=%1").arg(first)).isEmpty());
}

TEST_P(PlanStoreTest, RenameDeleteAndAttachmentChanges) {
    const QString lb = category("改名");
    PlanStore plans = store();
    PrintPlan plan = FullPlan(lb, "旧名");
    const int id = plans.savePlan(plan, 0);
    const int macro = plans.addMacro(id, "宏", "x");

    plans.renamePlan(lb, "旧名", "新'名");
    plan.identity.name = "新'名";
    const int renamed = plans.savePlan(plan, id);
    EXPECT_EQ(plans.planNames(lb), QStringList{"新'名"});
    EXPECT_FALSE(plans.readPlan(lb, "旧名").header);
    // the expression and fixed lines under the old name stay behind, as a rename leaves them
    EXPECT_EQ(plans.readPlan(lb, "旧名").fixedLines.size(), 3);
    EXPECT_EQ(plans.readPlan(lb, "新'名").macros.value(0).macroId, macro);

    PlanAttachment attachment;
    attachment.planId = renamed;
    attachment.name = "附表";
    attachment.order = 1;
    attachment.masterTable = "vwcc";
    attachment.attachmentId = plans.addAttachment(attachment);
    PrintPlan attachmentPlan;
    attachmentPlan.identity = {lb, "附表", 2};
    attachmentPlan.header = PlanHeader();
    attachmentPlan.header->parentPlanId = renamed;
    attachmentPlan.columns = {PlanColumnOf(0, "xh", "箱号")};
    store(2).savePlan(attachmentPlan, 0);

    attachment.name = "费用'表";
    attachment.order = 2;
    attachment.startColumn = 3;
    plans.changeAttachment(attachment, "附表", lb);
    const PrintPlan attachmentRead = store(2).readPlan(lb, "费用'表");
    ASSERT_TRUE(attachmentRead.header);
    EXPECT_EQ(attachmentRead.columns.size(), 1);
    EXPECT_FALSE(store(2).readPlan(lb, "附表").header);
    const PlanAttachment changed = plans.readPlan(lb, "新'名").attachments.value(0);
    EXPECT_EQ(changed.name, QStringLiteral("费用'表"));
    EXPECT_EQ(changed.startColumn, 3);

    plans.changeMacro(macro, "宏'改", "y'z");
    EXPECT_EQ(plans.readPlan(lb, "新'名").macros.value(0).text, QStringLiteral("y'z"));

    plans.deleteAttachment(changed, lb);
    EXPECT_FALSE(store(2).readPlan(lb, "费用'表").header);
    EXPECT_TRUE(store(2).readPlan(lb, "费用'表").columns.isEmpty());
    EXPECT_TRUE(plans.readPlan(lb, "新'名").attachments.isEmpty());

    plans.deletePlan(lb, "新'名");
    const PrintPlan gone = plans.readPlan(lb, "新'名");
    EXPECT_FALSE(gone.header);
    EXPECT_TRUE(gone.columns.isEmpty());
    EXPECT_TRUE(plans.planNames(lb).isEmpty());
    // macros stay in their table without a plan
    EXPECT_EQ(QueryRows(QStringLiteral("select mc from pp2macro where pp2macroid=%1").arg(macro)),
              QStringList{"宏'改"});
    plans.deleteMacro(macro);
    EXPECT_TRUE(
        QueryRows(QStringLiteral("select mc from pp2macro where pp2macroid=%1").arg(macro)).isEmpty());
}

TEST_P(PlanStoreTest, DesignerListsOfTheDemoCategories) {
    PlanStore plans = store();
    const QString in = QStringLiteral("货代进仓列表打印");
    QStringList views;
    for (const CategoryLinks& c : plans.categories())
        views << c.category + u':' + c.masterView + u';' + c.detailView;
    EXPECT_EQ(views.size(), 4);
    EXPECT_TRUE(views.contains(QStringLiteral("货代进仓列表打印:vwjc2;vwjchw")));

    auto aliases = [](const QList<DictionaryField>& fields) {
        QStringList keys;
        for (const DictionaryField& f : fields)
            keys << f.alias;
        return keys;
    };
    const QStringList master = aliases(plans.unusedMasterFields("vwjc2", in, "进仓明细表"));
    EXPECT_FALSE(master.contains("jcbh")); // a column of the plan already
    EXPECT_TRUE(master.contains("zyh"));
    // kind 1 columns hide their detail column; filtered kind 1 columns too
    const QStringList detail = aliases(plans.unusedDetailFields("vwjchw", in, "进仓托盘明细"));
    for (const char* used : {"th", "ts_js", "ts_ckh", "jchwbz"})
        EXPECT_FALSE(detail.contains(used)) << used;
    EXPECT_TRUE(detail.contains("ts_color"));

    const QList<ValueListGroup> groups = plans.valueListGroups(in);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].compareColumn, QStringLiteral("ts_ckh"));
    EXPECT_EQ(plans.groupValues(groups[0]), (QStringList{"A号库", "B号库", "C号库"}));

    // what the attachment designer and the sort read
    const QString packing = QStringLiteral("装箱单");
    const int standard = plans.planKey(packing, "标准装箱单");
    EXPECT_GT(standard, 0);
    EXPECT_EQ(plans.planKey(packing, "没有这个方案"), 0);
    const QList<PlanAttachment> tables = plans.attachmentTables(standard);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].name + u':' + tables[0].masterTable + u';' + tables[0].detailTable,
              QStringLiteral("箱费用:vwxhfy;"));
    EXPECT_EQ(plans.categoryMasterView(packing), QStringLiteral("vwcc"));
    EXPECT_FALSE(store(2).categoryMasterView(packing));
}

INSTANTIATE_TEST_SUITE_P(Links, PlanStoreTest,
                         ::testing::Values(LinkSetup{false, QStringLiteral("sql")},
                                           LinkSetup{true, QStringLiteral("sql")},
                                           LinkSetup{false, QStringLiteral("provider")}),
                         [](const ::testing::TestParamInfo<LinkSetup>& info) {
                             return testing::LinkName(info.param);
                         });

// Databases that differ from the demo one: an older pp2string, a missing macro table, a
// constraint that rejects a save half-way. Each runs on a server of its own.
class PlanStoreSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server = std::make_unique<testing::AppServer>(QStringLiteral("sql"));
        testing::prepareSession(*m_server, false);
        ASSERT_TRUE(testing::ConnectSignedIn());
    }
    void TearDown() override { testing::DisconnectClient(); }

    PlanStore store() { return PlanStore(rdm()->dt1, rdm()->dt2, 0); }

    std::unique_ptr<testing::AppServer> m_server;
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_F(PlanStoreSchemaTest, OlderDatabasesWithoutPreadedOrMacroTable) {
    Execute(QStringLiteral("alter table pp2string drop column preaded"));
    Execute(QStringLiteral("drop table pp2macro"));
    PlanStore plans = store();
    // the designer makes sure of the macro table before anything else
    plans.ensureMacroTable();
    plans.ensureMacroTable(); // a second call finds the table
    EXPECT_EQ(QueryRows(QStringLiteral(
                  "select name from syscolumns where id=object_id('pp2macro') order by colid")),
              (QStringList{"pp2macroid", "mc", "pp2id", "macro"}));

    EXPECT_FALSE(plans.hasFixedLinePlacement());
    const PrintPlan plan = FullPlan("旧库", "方案");
    const int id = plans.savePlan(plan, 0);
    const PrintPlan read = plans.readPlan("旧库", "方案");
    ASSERT_EQ(read.fixedLines.size(), 3);
    EXPECT_EQ(read.fixedLines[0].placement, QString());
    EXPECT_EQ(read.fixedLines[0].value, QStringLiteral("抬头'"));
    EXPECT_EQ(read.fixedLines[1].row, QStringLiteral("[rows]+2"));
    EXPECT_GT(plans.addMacro(id, "宏", "x"), 0);
}

TEST_F(PlanStoreSchemaTest, RejectedStatementLeavesThePreviousPlan) {
    Execute(QStringLiteral("create unique index pp2string_line on pp2string(lb,mc,x)"));
    PlanStore plans = store();
    const PrintPlan before = FullPlan("失败", "方案");
    const int id = plans.savePlan(before, 0);
    plans.ensureMacroTable();
    const int macro = plans.addMacro(id, "宏", "x");

    PrintPlan broken = FullPlan("失败", "方案");
    broken.columns.removeLast();
    broken.header->title = "新标题";
    broken.fixedLines[2].line = broken.fixedLines[1].line; // the last insert of the save is refused
    EXPECT_ANY_THROW(plans.savePlan(broken, id));

    const PrintPlan read = plans.readPlan("失败", "方案");
    ASSERT_TRUE(read.header);
    EXPECT_EQ(read.header->planId, id);
    ExpectSamePlan(read, AsStored(before, read));
    ASSERT_EQ(read.macros.size(), 1);
    EXPECT_EQ(read.macros[0].macroId, macro);
    EXPECT_EQ(read.macros[0].planId, id);
    // no transaction is left open: the next save goes through
    broken.fixedLines[2].line = 5;
    const int next = plans.savePlan(broken, id);
    EXPECT_EQ(plans.readPlan("失败", "方案").header->title, QStringLiteral("新标题"));
    EXPECT_EQ(plans.readPlan("失败", "方案").macros.value(0).planId, next);
}

} // namespace
} // namespace qadrex
