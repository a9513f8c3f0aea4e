// The parts of report query assembly that need no server: offsets, column references, merge
// order, parameters, links and column keys.

#include "printers.h"
#include "reports/columnkeys.h"
#include "reports/formulareferences.h"
#include "reports/mergeorder.h"
#include "reports/reportlinks.h"
#include "reports/reportparams.h"

#include <QHash>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

TEST(EvaluateOffsets, ReplacesIntegerPlusOrMinusOneDigit) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"20+2", "22"},
        {"B[rows]+2", "B[rows]+2"}, // no integer left of the sign
        {"22-1", "21"},
        {"40+12", "412"},         // the right operand is one digit: 40+1, then the 2
        {"2008-03-05", "200835"}, // dates are offsets too
        {"A1+2:A5-1", "A3:A4"},
        {"=sum(C5:C20)", "=sum(C5:C20)"},
        {"0-5", "-5"},
        {"x1y2+3", "x1y5"}, // "1y2" is no integer, the scan goes on to the 2
        {"7+x", "7+x"},
        {"9+1 and 19+1", "10 and 110"}, // every occurrence of the first operation, also inside 19+1
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateOffsets(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(SummaryFunctionName, MapsTheTotalRowFunctions) {
    const QHash<QString, QString> expected{
        {"求和", "sum"},       {"计数", "counta"}, {"最大值", "max"}, {"最小值", "min"},
        {"平均值", "average"}, {"无", ""},         {"", ""},          {"sum", ""}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(SummaryFunctionName(it.key()), it.value()) << it.key().toStdString();
}

// Plan columns of a small report: code, a spread of three value columns, jz, mz, an empty spread
// and a formula column; spans as the column model holds them.
class References : public ::testing::Test {
protected:
    void SetUp() override {
        m_columns.spans = {1, 3, 1, 1, 0, 1};
        m_columns.firstColumns = {1, 2, 5, 6, 7, 7};
        m_places = {{"code", {0, 0}}, {"xh_1", {1, 2}}, {"jz", {2, 0}},
                    {"mz", {3, 0}},   {"lf_1", {4, 8}}, {"efd1", {5, 6}}};
    }
    QString resolve(const QString& text, int S) {
        return ResolveReferences(text, S, m_columns, [&](const QString& key) -> std::optional<ColumnPlace> {
            const auto it = m_places.constFind(key);
            return it == m_places.constEnd() ? std::nullopt : std::optional<ColumnPlace>(*it);
        });
    }
    ReportColumns m_columns;
    QHash<QString, ColumnPlace> m_places;
};

TEST_F(References, BecomeCellsAndRangesOfTheirColumns) {
    const struct {
        const char* text;
        int S;
        const char* expected;
    } cases[] = {
        {"=[jz]-[mz]", 1, "=F#-G#"},
        {"=[jz]-[mz]", 0, "=E#-F#"},
        {"[jz,3]", 1, "F3"},
        {"[$jz]", 1, "$F$#"},
        {"[$jz,rows]", 1, "$F$rows"},
        {"sum([xh_1])", 1, "sum(C#:E#)"},
        {"sum([$xh_1,7])", 0, "sum($B$7:$D$7)"},
        {"sum([lf_1])", 1, "sum($b$1:$b$1)"}, // a spread without columns
        {"[efd1]*2", 1, "H#*2"},              // another formula column: its first column
        {"[$efd1]", 1, "[$efd1]"},            // ... only in the plain form
        {"[nokey]+[jz]", 1, "A#+F#"},         // unknown keys fall on the running-number column
        {"[nokey]", 0, "#"},
        {"countif([code]:[code,rows],\"?\")", 1, "countif(B#:Brows,\"?\")"},
        {"[jz]+[jz]", 1, "F#+F#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(QString::fromUtf8(c.text), c.S), QString::fromUtf8(c.expected)) << c.text;
}

TEST(FillRowColMacros, FillsLastRowAndColumnCount) {
    ReportColumns columns;
    columns.fixedRows = {"[rows]+2", "3", ""};
    columns.fixedCols = {"[cols]", "[cols]-1", ""};
    ReportPage page;
    page.lastRow = 20;
    page.columnCount = 7;
    FillRowColMacros(columns, page, FixedCellTexts::Rows);
    EXPECT_EQ(columns.fixedRows, (QStringList{"20+2", "3", ""}));
    EXPECT_EQ(columns.fixedCols, (QStringList{"[cols]", "[cols]-1", ""}));
    FillRowColMacros(columns, page, FixedCellTexts::Columns);
    EXPECT_EQ(columns.fixedCols, (QStringList{"7", "7-1", ""}));
    EXPECT_EQ(EvaluateOffsets(columns.fixedRows.at(0)), QStringLiteral("22"));
}

struct MergeCase {
    const char* name;
    QStringList keys;
    QStringList fields;
    QStringList expectedKeys; // empty: refused
};

TEST(OrderMergeEntries, PutsEveryEntryAfterTheColumnItFollows) {
    const MergeCase cases[] = {
        {"independent entries stay", {"a", "b"}, {"", ""}, {"a", "b"}},
        {"an attached column moves after its column",
         {"name", "code", "qty"},
         {"code", "", "name"},
         {"code", "name", "qty"}},
        {"a chain ends in dependency order", {"c", "b", "a"}, {"b", "a", ""}, {"a", "b", "c"}},
        {"a column naming itself is no cycle", {"a", "b"}, {"a", "a"}, {"a", "b"}},
        {"spread entries after their column",
         {"xh_1", "xh_1", "code"},
         {"code", "code", ""},
         {"code", "xh_1", "xh_1"}},
        {"two columns copying each other", {"a", "b"}, {"b", "a"}, {}},
        {"a longer circle", {"a", "b", "c"}, {"b", "c", "a"}, {}},
        {"spread entries naming their own key", {"xh_1", "xh_1"}, {"xh_1", "xh_1"}, {}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> modes, columns;
        for (int i = 0; i < c.keys.size(); ++i) {
            modes << (c.fields.at(i).isEmpty() ? 0 : 1 + i % 2);
            columns << i;
        }
        QStringList keys = c.keys;
        QStringList fields = c.fields;
        const QList<int> modesBefore = modes;
        const bool ordered = OrderMergeEntries(modes, columns, keys, fields);
        if (c.expectedKeys.isEmpty()) {
            EXPECT_FALSE(ordered);
            EXPECT_EQ(keys, c.keys); // untouched
            continue;
        }
        ASSERT_TRUE(ordered);
        EXPECT_EQ(keys, c.expectedKeys);
        // the four lists moved together
        for (int i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(c.keys.at(columns.at(i)), keys.at(i));
            EXPECT_EQ(c.fields.at(columns.at(i)), fields.at(i));
            EXPECT_EQ(modesBefore.at(columns.at(i)), modes.at(i));
        }
    }
}

TEST(IndexOfText, FindsTheFirstExactEntry) {
    const QStringList list{"", "n>0", "N>0", "n>0"};
    EXPECT_EQ(IndexOfText(list, QString()), 0);
    EXPECT_EQ(IndexOfText(list, "n>0"), 1);
    EXPECT_EQ(IndexOfText(list, "N>0"), 2);
    EXPECT_EQ(IndexOfText(list, "n > 0"), -1);
}

TEST(SubstituteParams, FillsPlaceholdersInIndexOrder) {
    QStringList params;
    for (int i = 0; i <= 10; ++i)
        params << QStringLiteral("p%1").arg(i);
    params[1] = QStringLiteral("9");
    // "^v1" is filled before "^v10" is looked for, so ^v10 becomes "9" followed by "0"
    EXPECT_EQ(SubstituteParams("qty>^v10 and a=^v0", params), QStringLiteral("qty>90 and a=p0"));
    EXPECT_EQ(SubstituteParams("^v2^v2 ^v11", {"a", "b", "c"}), QStringLiteral("cc b1"));
    EXPECT_EQ(SubstituteParams("^v0", {}), QStringLiteral("^v0"));
    EXPECT_EQ(FormatWithValue("%s码 %s", "M"), QStringLiteral("M码 M"));
}

TEST(ReportLinks, LinkKeysAndJoins) {
    CategoryLinks row;
    row.masterView = QStringLiteral("vw^v0");
    row.detailView = QStringLiteral("d");
    row.masterField1 = QStringLiteral("a");
    row.detailField1 = QStringLiteral("x");
    row.masterField2 = QStringLiteral("b");
    row.detailField2 = QStringLiteral("x"); // the same detail column twice
    row.masterField3 = QStringLiteral("c");
    const ReportLinks l = MakeReportLinks(row, {"jc"});
    EXPECT_EQ(l.master, QStringLiteral("vwjc"));
    EXPECT_EQ(l.link, QStringLiteral("vwjc.a=d.x and vwjc.b=d.x"));
    EXPECT_EQ(l.masterKeys, QStringLiteral("a,b,c"));
    EXPECT_EQ(l.detailKeys, QStringLiteral("x"));
    EXPECT_EQ(l.joinOnDetailKeys("a0"), QStringLiteral(" on vwjc.a=a0.x and vwjc.b=a0.x"));
    EXPECT_EQ(l.joinOnMasterKeys("c0"), QStringLiteral(" on vwjc.a=c0.a and vwjc.b=c0.b"));
    EXPECT_EQ(LinkCondition("m", "d", "a", "b", "", "x", "y", "z"), QStringLiteral("m.a=d.x and m.b=d.y"));
    EXPECT_EQ(LinkCondition("m", "", "a", "b", "", "x", "y", "z"), QString());
}

TEST(ColumnKeys, NewKeysAndNamesCountOnPastTheHighestNumber) {
    const QStringList keys{"jcbh", "dfd1", "dfd7x", "dufd2", "mufd3", "gfd1", "efd9", "defield4", "mfd2"};
    EXPECT_EQ(NewColumnKey(ColumnKind::Detail, keys), QStringLiteral("dfd8"));
    EXPECT_EQ(NewColumnKey(ColumnKind::DetailSummary, keys), QStringLiteral("dufd3"));
    EXPECT_EQ(NewColumnKey(ColumnKind::MasterComputed, keys), QStringLiteral("mufd4"));
    EXPECT_EQ(NewColumnKey(ColumnKind::MasterSummary, keys), QStringLiteral("mufd4"));
    EXPECT_EQ(NewColumnKey(ColumnKind::Global, keys), QStringLiteral("gfd2"));
    EXPECT_EQ(NewColumnKey(ColumnKind::Formula, keys), QStringLiteral("efd10"));
    EXPECT_EQ(NewColumnKey(12, keys), QStringLiteral("defield5"));
    EXPECT_EQ(NewColumnKey(ColumnKind::Master, keys), QStringLiteral("mfd3"));
    EXPECT_EQ(NewColumnKey(ColumnKind::Detail, {}), QStringLiteral("dfd1"));
    EXPECT_EQ(NewColumnKey(ColumnKind::DetailSpread, keys), QString());
    const QStringList fields{"主表自定义字段2", "主表自定义字段", "从表汇总字段1", "件数"};
    EXPECT_EQ(NewColumnName(ColumnKind::MasterComputed, fields), QStringLiteral("主表自定义字段3"));
    EXPECT_EQ(NewColumnName(ColumnKind::DetailSummary, fields), QStringLiteral("从表汇总字段2"));
    EXPECT_EQ(NewColumnName(ColumnKind::Global, fields), QStringLiteral("全局自定义字段1"));
    EXPECT_EQ(NewColumnName(ColumnKind::Formula, fields), QStringLiteral("单元格公式字段1"));
    EXPECT_EQ(NewColumnName(ColumnKind::Detail, fields), QString());
}

TEST(ColumnKeys, SpreadKeysTakeTheFirstNumberNoColumnHolds) {
    // a master and a detail spread of one column never share a key, whatever the list order
    const QStringList keys{"xh_2", "XH_1", "lf_1", "xh_4"};
    EXPECT_EQ(NewSpreadKey("xh", keys), QStringLiteral("xh_3"));
    EXPECT_EQ(NewSpreadKey("lf", keys), QStringLiteral("lf_2"));
    EXPECT_EQ(NewSpreadKey("hd", {}), QStringLiteral("hd_1"));
}

} // namespace
} // namespace qadrex
