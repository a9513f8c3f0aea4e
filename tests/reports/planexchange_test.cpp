// Plan files and the plan check against a real appserver: export, import into the same and into
// another category, files written by hand, files that are refused, and the check of stored plans.

#include "core/files.h"
#include "core/scripteddialogs.h"
#include "core/system.h"
#include "printers.h"
#include "reportfixture.h"
#include "reports/plancheck.h"
#include "reports/planexchange.h"
#include "reports/planfile.h"
#include "reports/planstore.h"
#include "sampleplans.h"
#include "server/rdm.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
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

const QString kInList = QStringLiteral("货代进仓列表打印");

struct Shown {
    QString text;
    Dialogs::Icon icon;
    Dialogs::Buttons buttons = Dialogs::Buttons::Ok;
};

// Every message shown, in order, each captioned with the application title.
void expectMessages(const ScriptedDialogs& dialogs, const QList<Shown>& expected) {
    QList<DialogCall> messages;
    for (const DialogCall& call : dialogs.calls())
        if (call.kind == DialogCall::Kind::Message)
            messages << call;
    ASSERT_EQ(messages.size(), expected.size()) << messages.value(0).text.toStdString();
    for (int i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].caption, ApplicationTitle());
        EXPECT_EQ(messages[i].text, expected[i].text);
        EXPECT_EQ(messages[i].icon, expected[i].icon) << expected[i].text.toStdString();
        EXPECT_EQ(messages[i].buttons, expected[i].buttons) << expected[i].text.toStdString();
    }
}

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// A plan as the designer would export it: every value set, two macros, a multi-line title,
// placeholders in its own texts.
PrintPlan exportedPlan(const QString& category, const QString& name) {
    PrintPlan plan = FullPlan(category, name);
    plan.columns[2].display = "@@@@的####";
    plan.header->title = "第一行\r\n'第二行'\r\n";
    plan.macros = {{0, 0, "宏'甲", "Sub 甲()\r\n  Range(\"A1\").Value = \"@@@@\"\r\nEnd Sub"},
                   {0, 0, "宏乙", "Columns(\"A:A\").AutoFit"}};
    return plan;
}

class PlanExchangeTest : public ::testing::TestWithParam<LinkSetup> {
protected:
    void SetUp() override { testing::ConnectClient(GetParam().superTcp, GetParam().kind); }
    void TearDown() override { testing::DisconnectClient(); }

    QString category(const char* name) const {
        return QString::fromUtf8(name) + u'-' + QString::fromStdString(testing::LinkName(GetParam()));
    }
    PlanStore store() { return PlanStore(rdm()->dt1, rdm()->dt2, 0); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Imports a file into a category and expects it stored; returns the plan's name.
    QString import(const QString& file, const QString& lb) {
        m_dialogs.pushFileName(file);
        PlanStore plans = store();
        const PlanImport result = ImportPlan(plans, lb);
        EXPECT_EQ(result.outcome, PlanImport::Outcome::Imported);
        return result.planName;
    }

    // Row counts of the plan tables, to show that nothing changed.
    QStringList planTableCounts() {
        return QueryRows("select (select count(*) from pp1),(select count(*) from pp2),"
                         "(select count(*) from pp2macro),(select count(*) from pp2hz),"
                         "(select count(*) from pp2string)");
    }

    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

TEST_P(PlanExchangeTest, ExportThenImportIntoTheSameAndAnotherCategory) {
    const QString lb = category("导出");
    const QString otherLb = category("导入");
    const QString name = "O'Neil方案";
    PlanStore plans = store();
    const PrintPlan plan = exportedPlan(lb, name);
    plans.savePlan(plan, 0); // the name is taken in its own category

    m_dialogs.pushFileName(path("plan")); // typed without extension
    ASSERT_TRUE(ExportPlan(plans, plan));
    ASSERT_EQ(m_dialogs.calls().size(), 2);
    const DialogCall& save = m_dialogs.calls()[0];
    EXPECT_EQ(save.kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(save.caption, "另存为");
    EXPECT_EQ(save.defaultText, lb + "_" + name);
    EXPECT_EQ(save.filter, "*.rpp|*.rpp");
    expectMessages(m_dialogs, {{"导出完毕!", Dialogs::Icon::Information}});
    const QString file = path("plan.rpp");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(path("plan")));

    // the same category: the name is taken and gets the time of day
    m_dialogs.clearCalls();
    const QString renamed = import(file, lb);
    EXPECT_TRUE(QRegularExpression("^O'Neil方案\\d{7,9}$").match(renamed).hasMatch())
        << renamed.toStdString();
    EXPECT_TRUE(m_dialogs.calls().size() == 1 && m_dialogs.calls()[0].kind == DialogCall::Kind::OpenFile);
    EXPECT_EQ(m_dialogs.calls()[0].filter, "*.rpp|*.rpp");
    // another category: the name is free and kept, every row is the importing category's
    const QString kept = import(file, otherLb);
    EXPECT_EQ(kept, name);

    for (const auto& [lbOf, nameOf] : {std::pair{lb, renamed}, std::pair{otherLb, kept}}) {
        SCOPED_TRACE(lbOf.toStdString());
        const PrintPlan read = plans.readPlan(lbOf, nameOf);
        PrintPlan expected = plan;
        expected.identity = {lbOf, nameOf, 0};
        expected.columns[2].display = lbOf + "的" + nameOf;
        ExpectSamePlan(read, AsStored(expected, read));
        ASSERT_TRUE(read.header);
        EXPECT_EQ(read.header->title, "第一行\r\n'第二行'\r\n");
        EXPECT_EQ(QueryRows(QStringLiteral("select isnull(parentpp2id,-7) from pp2 where pp2id=%1")
                                .arg(read.header->planId)),
                  QStringList{"-7"});
        ASSERT_EQ(read.macros.size(), 2);
        EXPECT_EQ(read.macros[0].name, "宏'甲");
        EXPECT_EQ(read.macros[0].text, "Sub 甲()\r\n  Range(\"A1\").Value = \"" + lbOf + "\"\r\nEnd Sub");
        EXPECT_EQ(read.macros[1].text, "Columns(\"A:A\").AutoFit");
        EXPECT_EQ(read.macros[1].planId, read.header->planId);
        EXPECT_TRUE(read.attachments.isEmpty());
        EXPECT_EQ(plans.planNames(lbOf).contains(nameOf), true);
    }
    EXPECT_EQ(QueryRows("select count(*) from pp1 where mc='####' or lb like '%@@@@%'"), QStringList{"0"});
}

TEST_P(PlanExchangeTest, FileWrittenByHandInGb18030Imports) {
    const QString lb = category("手写");
    const QString text =
        "装箱单^^手写的方案\r\n"
        "declare @pp2id int\r\n"
        "insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,displayformat,sumfs,"
        "align,wraped,flhzed,flhzmc,font,merged,userfunc,userstr,wherestr,fieldlb,mergefs,"
        "mergefield,dynamiced) values('@@@@','####','0','箱号','自动','xh','',0,'箱号','@','',"
        "'居中',0,0,'','宋体;11;clBlack',0,'','','',0,0,'',0)\r\n"
        "insert into pp2(lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,"
        "orderstr_ywm,orderstr_zwm,xed,detaillist,detailwherestr,masterwherestr,font0,font1,"
        "font2,mastergroup,onlydetailed,masterdisplay,tt,dynamiced,usersql) values('@@@@','####',"
        "124,2,20,20,20,20,'','',1,0,'','','','','','',0,-1,'装箱单\r\n',0,'')\r\n"
        "select @pp2id=@@identity\r\n"
        "insert into pp2macro(pp2id,mc,macro) values(@pp2id,'调整','Rows(1).RowHeight=30')\r\n"
        "insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) "
        "values('@@@@','####','尾','','','制单:','',1,0)\r\n";
    const QString file = path("手写.rpp");
    ASSERT_TRUE(WriteFileAtomically(file, gb18030(text)));
    ASSERT_EQ(import(file, lb), "手写的方案");

    const PrintPlan read = store().readPlan(lb, "手写的方案");
    ASSERT_EQ(read.columns.size(), 1);
    EXPECT_EQ(read.columns[0].align, "居中");
    ASSERT_TRUE(read.header);
    EXPECT_EQ(read.header->paper, 124);
    EXPECT_EQ(read.header->title, "装箱单\r\n");
    EXPECT_EQ(read.macros.value(0).name, "调整");
    EXPECT_EQ(read.fixedLines.value(0).value, "制单:");
    EXPECT_TRUE(m_dialogs.calls().size() == 1);
}

TEST_P(PlanExchangeTest, RefusedFilesChangeNothing) {
    const QString lb = category("拒绝");
    PlanStore plans = store();
    const PrintPlan plan = exportedPlan(lb, "方案");
    m_dialogs.pushFileName(path("good.rpp"));
    ASSERT_TRUE(ExportPlan(plans, plan));
    QFile good(path("good.rpp"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    const Case cases[] = {
        {"a delete at the end", bytes + "delete from pp1\r\n",
         "文件中有导出时不会写出的语句:\rdelete from pp1"},
        {"a foreign statement first",
         bytes.left(bytes.indexOf("\r\n") + 2) + "drop table pp2\r\n" + bytes.mid(bytes.indexOf("\r\n") + 2),
         "文件中有导出时不会写出的语句:\rdrop table pp2"},
        {"neither GB18030 nor UTF-8", bytes + "\xFF\xFF\r\n",
         "文件的文字既不是GB18030编码,也不是UTF-8编码。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = planTableCounts();
        ASSERT_TRUE(WriteFileAtomically(path("bad.rpp"), c.bytes));
        m_dialogs.clearCalls();
        m_dialogs.pushFileName(path("bad.rpp"));
        PlanImport result = ImportPlan(plans, lb);
        EXPECT_EQ(result.outcome, PlanImport::Outcome::Refused);
        expectMessages(m_dialogs, {{"该文件不是有效的打印方案文件,没有导入任何内容!\r" + c.reason,
                                    Dialogs::Icon::Warning}});
        EXPECT_EQ(planTableCounts(), before);
        EXPECT_FALSE(plans.isNameTaken(lb, "方案"));
    }
}

TEST_P(PlanExchangeTest, MessagesBeforeAnyFile) {
    PlanStore plans = store();
    // no category chosen
    EXPECT_EQ(ImportPlan(plans, "").outcome, PlanImport::Outcome::NoCategory);
    expectMessages(m_dialogs, {{"请先选择一报表类别!", Dialogs::Icon::Information}});
    EXPECT_EQ(m_dialogs.calls().size(), 1);
    // the open dialog cancelled
    m_dialogs.clearCalls();
    EXPECT_EQ(ImportPlan(plans, category("取消")).outcome, PlanImport::Outcome::Cancelled);
    EXPECT_EQ(m_dialogs.calls().size(), 1);

    // nothing to export
    m_dialogs.clearCalls();
    PrintPlan empty = exportedPlan(category("空"), "空方案");
    empty.columns.clear();
    EXPECT_FALSE(ExportPlan(plans, empty));
    expectMessages(m_dialogs, {{"当前没有可以导出的记录!", Dialogs::Icon::Information}});
    EXPECT_EQ(m_dialogs.calls().size(), 1);

    // a typed name whose added extension names an existing file: the user is asked first
    ASSERT_TRUE(WriteFileAtomically(path("old.rpp"), "old"));
    for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
        m_dialogs.clearCalls();
        m_dialogs.pushFileName(path("old"));
        m_dialogs.pushAnswer(answer);
        EXPECT_EQ(ExportPlan(plans, exportedPlan(category("覆盖"), "方案")), answer == Dialogs::Answer::Yes);
        QList<Shown> expected{
            {path("old.rpp") + "已存在。\r要替换它吗?", Dialogs::Icon::Warning, Dialogs::Buttons::YesNo}};
        if (answer == Dialogs::Answer::Yes)
            expected << Shown{"导出完毕!", Dialogs::Icon::Information};
        expectMessages(m_dialogs, expected);
        QFile old(path("old.rpp"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll() == "old", answer == Dialogs::Answer::No);
    }
}

// A plan of the warehouse-in category over vwjc2 with one master column.
PrintPlan checkedPlan(const QString& name, const QString& masterCondition, const QString& ownSql) {
    PrintPlan plan;
    plan.identity = {kInList, name, 0};
    plan.columns = {PlanColumnOf(0, "jcbh", "进仓编号")};
    plan.header = PlanHeader();
    plan.header->masterCondition = masterCondition;
    plan.header->ownSql = ownSql;
    return plan;
}

TEST_P(PlanExchangeTest, CheckOfStoredPlans) {
    PlanStore plans = store();
    const QString prefix = QString::fromStdString(testing::LinkName(GetParam()));
    struct Case {
        const char* what;
        QString masterCondition;
        QString ownSql;
        QString database; // the database's error, empty when the query runs
    };
    const Case cases[] = {
        {"a plain plan", "", "", ""},
        {"date parameters in the filter", "jcrq<='^v1' and jcrq<='^v2' and jcrq<='^v4'", "", ""},
        {"date parameters in its own SQL", "",
         "select jcbh from vwjc2 where jcrq<='^v1' and jcrq<='^v2' and jcrq>'^v4' and [masterwhere]", ""},
        {"another parameter", "", "select jcbh from vwjc2 where jcrq<=^v3 and [masterwhere]",
         "Incorrect syntax near '^'."},
        {"a column the view lacks", "nosuchcolumn=1", "", "Invalid column name 'nosuchcolumn'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = prefix + "校验" + c.what;
        plans.savePlan(checkedPlan(name, c.masterCondition, c.ownSql), 0);
        m_dialogs.clearCalls();
        EXPECT_EQ(CheckPlan({&rdm()->dt1, &rdm()->dt2, 0}, kInList, name), c.database.isEmpty());
        expectMessages(m_dialogs,
                       {c.database.isEmpty()
                            ? Shown{"校验通过!", Dialogs::Icon::Information}
                            : Shown{"当前方案存在错误,错误代码如下:\r" + c.database, Dialogs::Icon::Error}});
    }
    // a plan never saved has no columns: the build says so, and the check does not pass
    m_dialogs.clearCalls();
    EXPECT_FALSE(CheckPlan({&rdm()->dt1, &rdm()->dt2, 0}, kInList, prefix + "没有保存过"));
    expectMessages(m_dialogs, {{"报表打印方案已损坏!", Dialogs::Icon::Information}});
    // merged columns that copy each other cannot be printed: the check shows why
    PrintPlan cycle = checkedPlan(prefix + "合并互相引用", "", "");
    cycle.columns << PlanColumnOf(0, "hd", "货代");
    for (int i = 0; i < 2; ++i) {
        cycle.columns[i].position = i;
        cycle.columns[i].merged = true;
        cycle.columns[i].mergeMode = 1;
        cycle.columns[i].mergeField = cycle.columns[1 - i].alias;
    }
    plans.savePlan(cycle, 0);
    m_dialogs.clearCalls();
    EXPECT_FALSE(CheckPlan({&rdm()->dt1, &rdm()->dt2, 0}, kInList, cycle.identity.name));
    expectMessages(m_dialogs, {{"当前方案存在错误,错误代码如下:\r" + kMergeCycleText, Dialogs::Icon::Error}});
}

INSTANTIATE_TEST_SUITE_P(Links, PlanExchangeTest,
                         ::testing::Values(LinkSetup{false, QStringLiteral("sql")},
                                           LinkSetup{true, QStringLiteral("sql")},
                                           LinkSetup{false, QStringLiteral("provider")}),
                         [](const ::testing::TestParamInfo<LinkSetup>& info) {
                             return testing::LinkName(info.param);
                         });

// An import the database refuses half-way leaves no half plan; on a server of its own, whose
// pp2hz refuses a second row for the same line.
TEST(PlanImportTransactionTest, RefusedStatementLeavesNoHalfPlan) {
    testing::AppServer server(QStringLiteral("sql"));
    testing::prepareSession(server, true);
    ASSERT_TRUE(testing::ConnectSignedIn());
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    Execute("create unique index pp2hz_line on pp2hz(lb,mc,x)");
    PlanStore plans(rdm()->dt1, rdm()->dt2, 0);
    PrintPlan plan = exportedPlan("分半", "方案");
    plan.expressions[1].line = plan.expressions[0].line;
    QTemporaryDir dir;
    dialogs.pushFileName(dir.filePath("p.rpp"));
    ASSERT_TRUE(ExportPlan(plans, plan));
    const QStringList before = QueryRows("select count(*) from pp1 union all select count(*) from pp2macro");

    dialogs.pushFileName(dir.filePath("p.rpp"));
    EXPECT_ANY_THROW(ImportPlan(plans, "分半"));
    EXPECT_EQ(QueryRows("select count(*) from pp1 union all select count(*) from pp2macro"), before);
    EXPECT_FALSE(plans.isNameTaken("分半", "方案"));
    // no transaction is left open: the file without the doubled line imports
    plan.expressions.removeLast();
    dialogs.pushFileName(dir.filePath("p2.rpp"));
    ASSERT_TRUE(ExportPlan(plans, plan));
    dialogs.pushFileName(dir.filePath("p2.rpp"));
    EXPECT_EQ(ImportPlan(plans, "分半").planName, "方案");
    EXPECT_EQ(plans.readPlan("分半", "方案").columns.size(), 3);
    testing::DisconnectClient();
}

} // namespace
} // namespace qadrex
