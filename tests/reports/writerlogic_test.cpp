// The report writer's pieces that need no server: merge runs, the sheet's text and its geometry.

#include "printers.h"
#include "reports/mergeruns.h"
#include "reports/reportcolumns.h"
#include "reports/reportjob.h"
#include "reports/sheetformulas.h"
#include "reports/sheettext.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

using report::SheetGeometry;

struct MergeEntrySpec {
    int column;
    int mode;
    const char* key;
    const char* field;
};

// Runs of each entry after feeding the rows (each row a list of values by sheet column).
std::vector<std::vector<int>> runsOf(const std::vector<MergeEntrySpec>& entries,
                                     const std::vector<QStringList>& rows) {
    ReportColumns columns;
    for (const MergeEntrySpec& e : entries) {
        columns.mergeColumns << e.column;
        columns.mergeModes << e.mode;
        columns.mergeKeys << QString::fromUtf8(e.key);
        columns.mergeFields << QString::fromUtf8(e.field);
    }
    MergeRuns runs(columns);
    for (const QStringList& row : rows)
        runs.addRow(row);
    runs.finish();
    std::vector<std::vector<int>> out;
    for (int q = 0; q < runs.entryCount(); ++q)
        out.push_back(runs.runs(q));
    return out;
}

TEST(MergeRuns, IndependentCopyAndAttachedColumns) {
    const struct {
        const char* name;
        std::vector<MergeEntrySpec> entries;
        std::vector<QStringList> rows;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"independent A A B B B C",
         {{0, MergeMode::Independent, "k", ""}},
         {{"A"}, {"A"}, {"B"}, {"B"}, {"B"}, {"C"}},
         {{2, 3, 1}}},
        {"a copy follows its column whatever its own values",
         {{0, MergeMode::Independent, "k", ""}, {1, MergeMode::Copy, "c", "k"}},
         {{"A", "1"}, {"A", "2"}, {"B", "3"}, {"B", "4"}, {"B", "5"}, {"C", "6"}},
         {{2, 3, 1}, {2, 3, 1}}},
        {"attached X X X Y Y Y under A A B B B B",
         {{0, MergeMode::Independent, "k", ""}, {1, MergeMode::Attached, "a", "k"}},
         {{"A", "X"}, {"A", "X"}, {"B", "X"}, {"B", "Y"}, {"B", "Y"}, {"B", "Y"}},
         {{2, 4}, {2, 1, 3}}},
        {"attached and parent change together: a run of 0",
         {{0, MergeMode::Independent, "k", ""}, {1, MergeMode::Attached, "a", "k"}},
         {{"A", "X"}, {"A", "X"}, {"B", "Y"}},
         {{2, 1}, {2, 0, 1}}},
        {"a copy of a copy",
         {{0, MergeMode::Independent, "k", ""},
          {1, MergeMode::Copy, "c", "k"},
          {2, MergeMode::Copy, "d", "c"}},
         {{"A", "", ""}, {"A", "", ""}, {"B", "", ""}},
         {{2, 1}, {2, 1}, {2, 1}}},
        {"exact comparison: case and blanks count",
         {{0, MergeMode::Independent, "k", ""}},
         {{"a"}, {"A"}, {"A"}},
         {{1, 2}}},
        {"one row", {{0, MergeMode::Independent, "k", ""}}, {{"A"}}, {{1}}},
        {"a column beyond the row reads empty",
         {{5, MergeMode::Independent, "k", ""}},
         {{"A"}, {"B"}},
         {{2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsOf(c.entries, c.rows), c.expected) << c.name;
}

TEST(SheetText, TitleHeadAndCaptionRows) {
    EXPECT_EQ(report::TitleText(QStringLiteral("进仓明细表\r\n")), QStringLiteral("进仓明细表"));
    EXPECT_EQ(report::TitleLine(QStringLiteral("甲\r\n乙\r\n"), QStringLiteral("凯特拉"), QStringLiteral("p"),
                                false),
              QStringLiteral("甲 乙"));
    EXPECT_EQ(report::TitleLine(QString(), QStringLiteral("凯特拉"), QStringLiteral("库存"), false),
              QStringLiteral("凯特拉库存"));
    EXPECT_EQ(report::TitleLine(QStringLiteral("\r\n"), QString(), QStringLiteral("库存"), false),
              QStringLiteral("库存"));
    EXPECT_EQ(report::TitleLine(QStringLiteral("甲"), QString(), QStringLiteral("p"), true), QString());
    EXPECT_EQ(report::CaptionRow(QStringLiteral("a\tb\t"), true, true), QStringLiteral("No.\ta\tb\t"));
    EXPECT_EQ(report::CaptionRow(QStringLiteral("a\tb\t"), true, false), QStringLiteral("序号\ta\tb\t"));
    EXPECT_EQ(report::CaptionRow(QStringLiteral("a\tb\t"), false, true), QStringLiteral("a\tb\t"));
    EXPECT_EQ(report::HeadBlock(QStringLiteral("T"), {QStringLiteral("h1"), QStringLiteral("h2")},
                                QStringLiteral("c\t")),
              QStringLiteral("T\r\n\r\n\r\nh1\r\nh2\r\nc\t\r\n"));
    QString line;
    report::DataLine(line, 3, {QStringLiteral("x"), QString()});
    EXPECT_EQ(line, QStringLiteral("3\tx\t\t\r\n"));
    report::DataLine(line, 0, {QStringLiteral("y")});
    EXPECT_EQ(line, QStringLiteral("y\t\r\n"));
}

TEST(SheetText, CountLineCountsEachValueOfTheColumn) {
    // values A (3 rows) and B (2 rows) in column C, H = 1, five rows
    EXPECT_EQ(report::CountLine(QStringLiteral("件数:"), QStringLiteral("C"), 6, 10,
                                {QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("=\"件数:Ax\"&countif(C6:C10,\"A\")&\"  \"&\"Bx\"&countif(C6:C10,\"B\")"));
    EXPECT_EQ(report::CountLine(QStringLiteral("n:"), QStringLiteral("AB"), 5, 5, {QString()}),
              QStringLiteral("=\"n:x\"&countif(AB5:AB5,\"\")"));
}

TEST(SheetText, ListerLineAndTail) {
    const QDateTime when(QDate(2008, 3, 5), QTime(14, 7, 31));
    EXPECT_EQ(report::ListerLine(QStringLiteral("张三"), false, when),
              QStringLiteral("制表:张三           审核：         制表时间:2008-03-05 14:07"));
    EXPECT_EQ(report::ListerLine(QStringLiteral("Li"), true, when),
              QStringLiteral("Lister:Li          Assessor：         DateTime:2008-03-05 14:07"));
    EXPECT_EQ(report::TailBlock(true, {QStringLiteral("=1")}, 2, {QStringLiteral("f")}, false, 2,
                                QStringLiteral("L")),
              QStringLiteral("合计\r\n=1\r\n\r\n\r\nf\r\n\r\rL"));
    EXPECT_EQ(report::TailBlock(false, {}, 0, {}, true, 3, QStringLiteral("L")), QString());
}

TEST(SheetText, BlankRowsBeforeTheListerLine) {
    const struct {
        QStringList rows;
        int F, T, K, expected;
    } cases[] = {
        {{}, 0, 1, 1, 0},
        {{QStringLiteral("22")}, 0, 0, 0, 0},     // no "rows" in it
        {{QStringLiteral("rows+4")}, 1, 1, 1, 1}, // 4 - F - T - 1
        {{QStringLiteral("rows+4"), QStringLiteral("rows+6")}, 0, 0, 0, 6},
        {{QStringLiteral("rows+2")}, 2, 1, 1, 0}, // nothing left: no blank rows
        {{QStringLiteral("rows+x")}, 0, 0, 0, 0}, // not a number: 0
        {{QStringLiteral("rows+1")}, 0, 1, 1, 0}, // 1 - 1 leaves 0: the count row takes nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::BlankRowCount(c.rows, c.F, c.T, c.K), c.expected)
            << c.rows.join(u',').toStdString();
}

TEST(SheetFormulas, PlaceholdersOfFormulasAndFixedCells) {
    SheetGeometry g; // H = 0, S = 1, C = 5, N = 16, T = 1: rows 5 to 20, total row 21
    g.S = 1;
    g.C = 5;
    g.N = 16;
    g.T = 1;
    EXPECT_EQ(report::FillFormulaPlaceholders(QStringLiteral("=D#-E#+sum(D$row:D$rows)+cols"), g),
              QStringLiteral("=D5-E5+sum(D$5:D$20)+6"));
    // a formula's lowercase row() is taken for the placeholder, as written
    EXPECT_EQ(report::FillFormulaPlaceholders(QStringLiteral("=row()"), g), QStringLiteral("=5()"));
    EXPECT_EQ(report::FixedCellNumber(QStringLiteral("21+2"), g), 23);
    EXPECT_EQ(report::FixedCellNumber(QStringLiteral("rows-1"), g), 20);
    EXPECT_EQ(report::FixedCellNumber(QStringLiteral("cols"), g), 6);
    EXPECT_EQ(report::FixedCellNumber(QStringLiteral("row"), g), 5);
    EXPECT_THROW(report::FixedCellNumber(QStringLiteral("B"), g), std::exception);
    EXPECT_EQ(
        report::FillDateParameter(QStringLiteral("=A1-date(v0^)"), {QStringLiteral("2008-03-05 10:00")}),
        QStringLiteral("=A1-date(2008/03/05)"));
    EXPECT_EQ(report::FillDateParameter(QStringLiteral("=v0^"), {QStringLiteral("abc")}),
              QStringLiteral("=v0^"));
    EXPECT_EQ(report::FillDateParameter(QStringLiteral("=v0^"), {QStringLiteral("12")}),
              QStringLiteral("=v0^"));
}

} // namespace
} // namespace qadrex
