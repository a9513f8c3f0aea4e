// The report writer on a real appserver: plans printed to files and read back with openpyxl, the
// expectations taken from how the writer lays a sheet out.

#include "core/progress.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "reports/reportquery.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "writerfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <cmath>

namespace qadrex {
namespace {

using testing::kEdgePlan;
using testing::kPlainPlan;
using testing::kTestCategory;
using testing::QueryRows;
using testing::SheetReadBack;
using testing::WriterTest;

const QString kInList = QStringLiteral("货代进仓列表打印");
const QString kInFilter =
    QStringLiteral("jcrq between '2000-01-01' and '2100-12-31 23:59:59' and hdid in(1,3,4)");

// The edge plan over its five rows (ids 1..5, groups A A A B B), with one head and one foot line.
TEST_P(WriterTest, EdgePlanLaysOutEveryPartOfTheSheet) {
    PrintRequest r = request(kTestCategory, kEdgePlan);
    r.headLines = {QStringLiteral("客户:测试")};
    r.footLines = {QStringLiteral("备注:无")};
    PrintOutcome outcome;
    const QList<SheetReadBack> book = print(r, &outcome);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(outcome.file, r.saveFile);
    EXPECT_TRUE(m_opened.isEmpty()) << "a saved report is not opened";
    const SheetReadBack& s = book[0];
    // H = 1, N = 5, S = 1, C = 6, T = 1, K = 1, E = 1, F = 1: captions row 5, data 6..10, total 11

    // a title of two lines: both lines in A1, wrapped, centred, 41 points high; merged across the table
    EXPECT_EQ(s.text("A1"), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(s.align("A1", "wrap"), "true");
    EXPECT_EQ(s.align("A1", "h"), "center");
    EXPECT_EQ(s.rows["1"].toObject()["height"].toDouble(), 41.0);
    EXPECT_EQ(s.font("A1", "name"), QStringLiteral("楷体_GB2312"));
    EXPECT_EQ(s.font("A1", "size"), "16");
    EXPECT_EQ(s.font("A1", "bold"), "true");
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A1:G1")));
    EXPECT_TRUE(s.hidden(2)) << "rows 2 and 3 are empty";
    EXPECT_EQ(s.text("A4"), QStringLiteral("客户:测试"));

    // captions: the running number first, the plan's caption font
    const QStringList captions{"序号", "名称", "组", "数量", "重量", "差", "备注"};
    for (int c = 0; c < captions.size(); ++c) {
        const QString at = QChar(u'A' + c) + QStringLiteral("5");
        EXPECT_EQ(s.text(at), captions[c]) << at.toStdString();
        EXPECT_EQ(s.font(at, "name"), QStringLiteral("黑体"));
        EXPECT_EQ(s.font(at, "size"), "14");
        EXPECT_EQ(s.font(at, "color"), QStringLiteral("FFFF0000"));
        EXPECT_EQ(s.font(at, "bold"), "true");
        EXPECT_EQ(s.font(at, "underline"), QStringLiteral("single"));
    }

    // rows: numbers 1..5, cleaned values, a formula column copied down, formats and the column font
    const QStringList notes{"xy", "line1line2", "he said hi", "pad", ""};
    for (int i = 0; i < 5; ++i) {
        const QString row = QString::number(6 + i);
        EXPECT_EQ(s.text("A" + row), QString::number(i + 1));
        EXPECT_EQ(s.text("D" + row), QString::number((i + 1) * 10));
        EXPECT_EQ(s.numberFormat("D" + row), QStringLiteral("0"));
        EXPECT_EQ(s.numberFormat("E" + row), QStringLiteral("0.00"));
        EXPECT_EQ(s.font("E" + row, "name"), QStringLiteral("Arial"));
        EXPECT_EQ(s.font("E" + row, "italic"), "true");
        EXPECT_EQ(s.font("E" + row, "color"), QStringLiteral("FF008000"));
        EXPECT_EQ(s.formula("F" + row), QStringLiteral("D%1-E%1").arg(row));
        EXPECT_DOUBLE_EQ(s.text("F" + row).toDouble(), (i + 1) * 10 - (i + 1.5));
        EXPECT_EQ(s.text("G" + row), notes[i]) << "TAB, line breaks and quotes go, blanks are trimmed";
        EXPECT_EQ(s.align("G" + row, "wrap"), "true");
        EXPECT_TRUE(s.framed("A" + row) && s.framed("G" + row));
    }
    EXPECT_EQ(s.text("B6"), QStringLiteral("甲"));
    // the group column merges its runs and still counts every row
    EXPECT_TRUE(s.merges.contains(QStringLiteral("C6:C8")));
    EXPECT_TRUE(s.merges.contains(QStringLiteral("C9:C10")));
    EXPECT_EQ(s.align("C6", "h"), "center");
    EXPECT_EQ(s.align("C9", "h"), "center");

    // total row, count row, expression row, foot line, then the lister line
    EXPECT_EQ(s.text("A11"), QStringLiteral("合计"));
    EXPECT_EQ(s.formula("D11").toLower(), QStringLiteral("sum(d6:d10)"));
    EXPECT_EQ(s.text("D11"), QStringLiteral("150"));
    EXPECT_EQ(s.formula("E11").toLower(), QStringLiteral("average(e6:e10)"));
    EXPECT_EQ(s.text("E11"), QStringLiteral("3.5"));
    EXPECT_TRUE(s.framed("G11"));
    EXPECT_FALSE(s.framed("A12"));
    EXPECT_EQ(s.formula("A12").toLower(),
              QStringLiteral("\"件数:ax\"&countif(c6:c10,\"a\")&\"  \"&\"bx\"&countif(c6:c10,\"b\")"));
    EXPECT_EQ(s.text("A12"), QStringLiteral("件数:Ax3  Bx2"));
    EXPECT_EQ(s.font("A12", "italic"), "true") << "the first tail line's font";
    EXPECT_EQ(s.text("A13"), QStringLiteral("数量:Ax60  Bx90  "));
    EXPECT_EQ(s.text("B13"), QString()) << "the expression's scratch cell is cleared";
    EXPECT_EQ(s.font("A13", "underline"), QStringLiteral("single")) << "the second tail line's font";
    EXPECT_EQ(s.text("A14"), QStringLiteral("备注:无"));

    // the attachment tables follow the foot line: 附表一 from column C, 附表二 from column A
    EXPECT_EQ(s.text("C16"), QStringLiteral("组"));
    EXPECT_EQ(s.text("D16"), QStringLiteral("数量"));
    EXPECT_EQ(s.text("C17"), QStringLiteral("A"));
    EXPECT_EQ(s.text("D21"), QStringLiteral("50"));
    EXPECT_TRUE(s.framed("C17"));
    EXPECT_EQ(s.text("A17"), QString());
    EXPECT_EQ(s.text("A23"), QStringLiteral("名称"));
    EXPECT_EQ(s.text("A24"), QStringLiteral("甲"));
    EXPECT_EQ(s.text("A29"), QStringLiteral("合计"));
    EXPECT_EQ(s.formula("B29").toLower(), QStringLiteral("sum(b24:b28)"));
    EXPECT_EQ(s.text("B29"), QStringLiteral("150"));
    // the fixed cell at [rows]+4 and the lister line moved down with them
    EXPECT_EQ(s.text("B30"), QStringLiteral("签字:"));
    EXPECT_EQ(s.font("B30", "bold"), "true");
    EXPECT_EQ(s.font("B30", "color"), QStringLiteral("FFFF0000")) << "255 is red in 0x00BBGGRR";
    EXPECT_EQ(s.text("A30"),
              QStringLiteral(
                  "制表:上海远航国际货运代理有限公司           审核：         制表时间:2008-03-05 14:07"));
    EXPECT_EQ(s.font("A30", "size"), "10");
    EXPECT_EQ(book.size(), 2) << "sheet 2 held the attachment tables while they were built";

    // widths ("12", empty 8, autofit, the running-number column 4) as the file stores them, with
    // Excel's padding of about 0.71 characters
    EXPECT_NEAR(s.widths["A"].toDouble(), 4.71, 0.01);
    EXPECT_NEAR(s.widths["B"].toDouble(), 12.71, 0.01);
    EXPECT_NEAR(s.widths["C"].toDouble(), 8.71, 0.01);
    EXPECT_GT(s.widths["D"].toDouble(), 4.0);

    // page setup: A3 landscape, margins in points (mm / 0.35), centred, page numbers in the footer
    EXPECT_EQ(s.page["paperSize"].toInt(), 8);
    EXPECT_EQ(s.page["orientation"].toString(), QStringLiteral("landscape"));
    const double margins[] = {10, 15, 20, 25};
    const char* sides[] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.page[sides[i]].toDouble(), margins[i] / 0.35 / 72.0, 1e-3) << sides[i];
    EXPECT_TRUE(s.page["centerH"].toBool());
    EXPECT_EQ(s.page["footer"].toString(), QStringLiteral("&P/&N"));
    EXPECT_EQ(s.page["footerSize"].toDouble(), 9.0);
}

TEST_P(WriterTest, PlanWithoutTitleEnglishCaptionsAndSourceRows) {
    Session.TitlePrefix = QStringLiteral("凯特拉");
    ClientDataSet source;
    OpenDataSet(source, QStringLiteral("select * from wtest order by id desc"));
    PrintRequest r = request(kTestCategory, kPlainPlan);
    r.englishCaptions = true;
    r.sourceSet = &source;
    const QList<SheetReadBack> book = print(r);
    ASSERT_EQ(book.size(), 1) << "no attachment rows: no second sheet";
    const SheetReadBack& s = book[0];
    EXPECT_EQ(s.text("A1"), QStringLiteral("凯特拉无标题"));
    EXPECT_EQ(s.text("C3"), QStringLiteral("第三行"));
    EXPECT_FALSE(s.hidden(2)) << "row 3 holds a fixed cell";
    EXPECT_EQ(s.text("A4"), QStringLiteral("No."));
    // the caller's rows, ordered by the plan's sort clause "id"
    const QStringList names{"甲", "乙", "丙", "丁", "戊"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.text(QStringLiteral("A%1").arg(5 + i)), QString::number(i + 1));
        EXPECT_EQ(s.text(QStringLiteral("B%1").arg(5 + i)), names[i]);
        EXPECT_EQ(s.text(QStringLiteral("C%1").arg(5 + i)), QString::number((i + 1) * 10));
    }
    EXPECT_EQ(
        s.text("A10"),
        QStringLiteral(
            "Lister:上海远航国际货运代理有限公司          Assessor：         DateTime:2008-03-05 14:07"));
    EXPECT_TRUE(source.indexName().isEmpty());
    EXPECT_TRUE(rdm()->dt1.indexName().isEmpty()) << "the work set's index goes at the end";
}

TEST_P(WriterTest, SourceRowsKeepAFormulaColumnsPlaceEmpty) {
    ClientDataSet source;
    OpenDataSet(source, QStringLiteral("select note,wt,qty,name,grp,id from wtest"));
    PrintRequest r = request(kTestCategory, kEdgePlan);
    r.sourceSet = &source;
    const QList<SheetReadBack> book = print(r);
    ASSERT_FALSE(book.isEmpty());
    const SheetReadBack& s = book[0];
    // H = 0: captions in row 4; the fields are taken by the plan's names, not by position
    EXPECT_EQ(s.text("B5"), QStringLiteral("甲"));
    EXPECT_EQ(s.text("E5"), QStringLiteral("1.5"));
    EXPECT_EQ(s.formula("F5"), QStringLiteral("D5-E5"));
    EXPECT_EQ(s.text("G5"), QStringLiteral("xy"));
    EXPECT_EQ(s.text("G9"), QString());
}

TEST_P(WriterTest, DocumentNumberLinesAreMergedAndRightAligned) {
    PrintRequest r = request(kTestCategory, kPlainPlan);
    r.headLines = {QStringLiteral("\t\t凯特拉仓储"), QStringLiteral("\t\t编号:CC0000042")};
    const QList<SheetReadBack> book = print(r);
    ASSERT_FALSE(book.isEmpty());
    const SheetReadBack& s = book[0];
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A4:C4")));
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A5:C5")));
    EXPECT_EQ(s.text("A4"), QStringLiteral("凯特拉仓储"));
    EXPECT_EQ(s.text("A5"), QStringLiteral("编号:CC0000042"));
    EXPECT_EQ(s.align("A4", "h"), "right");
    EXPECT_EQ(s.align("A5", "h"), "right");
    EXPECT_EQ(s.text("A6"), QStringLiteral("序号"));
}

// A progress sink that records what the report shows.
class RecordingProgress : public ProgressSink {
public:
    QStringList calls;
    int steps = 0;
    void begin(const QString& status, int n) override {
        calls << QStringLiteral("begin %1 %2").arg(status).arg(n);
    }
    void setStatus(const QString& status) override { calls << QStringLiteral("status ") + status; }
    void step() override { ++steps; }
    void end() override { calls << QStringLiteral("end"); }
};

TEST_P(WriterTest, ShownReportIsSavedInTheReportFolderAndOpened) {
    RecordingProgress progress;
    PrintRequest r = request(kTestCategory, kEdgePlan);
    r.saveFile.clear();
    r.progress = &progress;
    PrintOutcome outcome;
    ASSERT_TRUE(PrintReport(r, &outcome));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0], outcome.file);
    EXPECT_TRUE(outcome.file.startsWith(m_dir.filePath(QStringLiteral("shown"))));
    EXPECT_TRUE(QFileInfo(outcome.file).fileName().startsWith(kTestCategory + u'_' + kEdgePlan + u'_'));
    EXPECT_TRUE(QFile::exists(outcome.file));
    // the main plan's wait window, counting its rows and the attachment tables' rows
    EXPECT_EQ(progress.calls.value(0), QStringLiteral("begin 正在收集数据... 5"));
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("status 正在生成Excel报表...")));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("end"));
    EXPECT_EQ(progress.steps, 15);
    // not shown while saving: nothing to tell here, the plan has no macros and computes everything
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // a program that cannot open it: the user is told where the file is
    SetReportOpener([](const QString&) { return false; });
    ASSERT_TRUE(PrintReport(r, &outcome));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].text, kReportSavedMessage + outcome.file);
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Information);
}

TEST_P(WriterTest, FunctionsLeftForExcelAreNamedOnce) {
    PrintRequest r = request(kTestCategory, testing::kUncomputedPlan);
    PrintOutcome outcome;
    const QList<SheetReadBack> book = print(r, &outcome);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book[0].formula("C5"), QStringLiteral("STDEV(A5,B5)"));
    EXPECT_EQ(book[0].text("C5"), QString()) << "no cached value for Excel to trust";
    EXPECT_EQ(outcome.notes, QStringList{kUncomputedFunctionsMessage + QStringLiteral("STDEV")});
    EXPECT_TRUE(messages().isEmpty());

    r.saveFile.clear();
    ASSERT_TRUE(PrintReport(r, &outcome));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].text, kUncomputedFunctionsMessage + QStringLiteral("STDEV"));
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Information);
    EXPECT_TRUE(outcome.notes.isEmpty());
}

TEST_P(WriterTest, FailuresSayWhyOnlyWhenShown) {
    const struct {
        const char* name;
        QString plan;
        QString filter;
        bool toFile;
        QStringList said;
        QList<Dialogs::Icon> icons;
        PrintFailure failure;
    } cases[] = {
        {"no rows",
         kEdgePlan,
         QStringLiteral("1>2"),
         false,
         {kNoRowsMessage},
         {Dialogs::Icon::Information},
         PrintFailure::NoRows},
        {"no rows, to a file", kEdgePlan, QStringLiteral("1>2"), true, {}, {}, PrintFailure::NoRows},
        {"no plan",
         QString(),
         QString(),
         false,
         {kNoPlanChosenMessage},
         {Dialogs::Icon::Warning},
         PrintFailure::NoPlanChosen},
        {"no plan, to a file", QString(), QString(), true, {}, {}, PrintFailure::NoPlanChosen},
        {"missing plan",
         QStringLiteral("没有这个方案"),
         QString(),
         false,
         {QStringLiteral("报表打印方案已损坏!"), kPlanNotFoundMessage},
         {Dialogs::Icon::Information, Dialogs::Icon::Warning},
         PrintFailure::PlanNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clearCalls();
        PrintRequest r = request(kTestCategory, c.plan, c.filter);
        if (!c.toFile)
            r.saveFile.clear();
        PrintOutcome outcome;
        EXPECT_FALSE(PrintReport(r, &outcome));
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_FALSE(outcome.reason.isEmpty());
        EXPECT_FALSE(QFile::exists(r.saveFile));
        EXPECT_EQ(messages(), c.said);
        for (int i = 0; i < m_dialogs.calls().size(); ++i) {
            EXPECT_EQ(m_dialogs.calls()[i].caption, ApplicationTitle());
            EXPECT_EQ(m_dialogs.calls()[i].icon, c.icons.value(i));
        }
    }
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("shown"))).exists()) << "no workbook was made";
}

TEST_P(WriterTest, EveryDemoPlanPrintsItsRows) {
    const struct {
        QString category;
        QString filter;
    } categories[] = {
        {kInList, kInFilter},
        {QStringLiteral("装箱单"),
         QStringLiteral("xhid=") + QueryRows(QStringLiteral("select min(xhid) from vwcc")).value(0)},
    };
    int printed = 0;
    for (const auto& c : categories) {
        for (const QString& plan : QueryRows(QStringLiteral("select distinct mc from pp2 where lb='") +
                                             c.category + QStringLiteral("' and dynamiced=0 order by mc"))) {
            SCOPED_TRACE(plan.toStdString());
            m_dialogs.clearCalls();
            PrintOutcome outcome;
            const QList<SheetReadBack> book = print(request(c.category, plan, c.filter), &outcome);
            ASSERT_FALSE(book.isEmpty());
            EXPECT_TRUE(messages().isEmpty()) << "a save to a file shows nothing";
            for (const QString& note : outcome.notes)
                EXPECT_TRUE(note.startsWith(kMacrosNotRunMessage)) << note.toStdString();
            // the lister line closes the sheet
            bool lister = false;
            for (auto it = book[0].cells.begin(); it != book[0].cells.end(); ++it)
                lister = lister || book[0].text(it.key()).startsWith(QStringLiteral("制表:"));
            EXPECT_TRUE(lister);
            ++printed;
        }
    }
    EXPECT_GE(printed, 9);
}

// 进仓托盘明细: one row per pallet; the record's columns merge in the three modes, a count row and a
// summary expression over the merged forwarder column, a macro, the tariff table below.
TEST_P(WriterTest, PalletDetailPlanCountsEveryRowOfItsMergedColumns) {
    const QString plan = QStringLiteral("进仓托盘明细");
    ReportPage page;
    ReportColumns columns;
    QString errorText;
    ASSERT_TRUE(BuildReportQuery({&rdm()->dt1, &rdm()->dt2, 0}, {kInList, plan, kInFilter, {}, {}, false},
                                 page, columns, errorText));
    ClientDataSet rows;
    OpenDataSet(rows, page.sql);
    const int n = rows.recordCount();
    ASSERT_GT(n, 10);
    QMap<QString, int> palletsOf;
    QMap<QString, int> piecesOf;
    QStringList merges;
    QString runKey;
    int runStart = 5;
    for (int r = 0; r <= n; ++r) {
        const QString jcbh = r < n ? rows.valueAt(r, rows.fieldIndex("jcbh")).toString() : QString();
        if (r > 0 && (r == n || jcbh != runKey)) {
            if (r + 4 > runStart)
                for (const char* letter : {"B", "C", "D"})
                    merges << QStringLiteral("%1%2:%1%3")
                                  .arg(QString::fromLatin1(letter))
                                  .arg(runStart)
                                  .arg(r + 4);
            runStart = r + 5;
        }
        runKey = jcbh;
        if (r < n) {
            const QString hd = rows.valueAt(r, rows.fieldIndex("hd")).toString();
            ++palletsOf[hd];
            piecesOf[hd] += rows.valueAt(r, rows.fieldIndex("dfd2")).toInt();
        }
    }
    ASSERT_FALSE(merges.isEmpty());

    PrintOutcome outcome;
    const QList<SheetReadBack> book = print(request(kInList, plan, kInFilter), &outcome);
    ASSERT_FALSE(book.isEmpty());
    const SheetReadBack& s = book[0];
    for (const QString& m : merges)
        EXPECT_TRUE(s.merges.contains(m)) << m.toStdString();
    // LastRow = N + 4 + 1: the count row, then the expression row
    const int lastRow = n + 5;
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(lastRow)), QStringLiteral("合计"));
    QString counts = QStringLiteral("各货代票数:");
    QString pieces = QStringLiteral("各货代件数:");
    QStringList forwarders = palletsOf.keys();
    std::sort(forwarders.begin(), forwarders.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& hd : forwarders) {
        counts += hd + u'x' + QString::number(palletsOf[hd]) + QStringLiteral("  ");
        pieces += hd + u'x' + QString::number(piecesOf[hd]) + QStringLiteral("  ");
    }
    counts.chop(2);
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(lastRow + 1)), counts);
    EXPECT_TRUE(s.formula(QStringLiteral("A%1").arg(lastRow + 1))
                    .toLower()
                    .contains(QStringLiteral("countif(c5:c%1,").arg(n + 4)));
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(lastRow + 2)), pieces);
    // the formula column 已出件数 = 件数 - 库存件数 in every row, and its total
    EXPECT_EQ(s.formula(QStringLiteral("K5")), QStringLiteral("F5-G5"));
    EXPECT_EQ(s.formula(QStringLiteral("K%1").arg(n + 4)), QStringLiteral("F%1-G%1").arg(n + 4));
    EXPECT_EQ(s.formula(QStringLiteral("K%1").arg(lastRow)).toLower(),
              QStringLiteral("sum(k5:k%1)").arg(n + 4));
    // the tariff table: right after the expression row, captions then its five rows
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(lastRow + 4)), QStringLiteral("序号"));
    EXPECT_EQ(s.text(QStringLiteral("B%1").arg(lastRow + 5)), QStringLiteral("仓储费"));
    EXPECT_TRUE(s.text(QStringLiteral("A%1").arg(lastRow + 10)).startsWith(QStringLiteral("制表:")));
    EXPECT_EQ(outcome.notes, QStringList{kMacrosNotRunMessage + QStringLiteral("冻结标题行")});
}

INSTANTIATE_TEST_SUITE_P(Links, WriterTest, testing::WriterLinks(),
                         [](const ::testing::TestParamInfo<testing::LinkSetup>& info) {
                             return testing::LinkName(info.param);
                         });

} // namespace
} // namespace qadrex
