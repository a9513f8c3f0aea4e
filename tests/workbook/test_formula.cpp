#include "formulaparser.h"
#include "formulatokens.h"
#include "qstringprint.h"
#include "workbook.h"
#include "workbookerror.h"

#include <QDate>
#include <gtest/gtest.h>
#include <limits>

using namespace qadrex;

namespace {

struct ShiftCase {
    const char* formula;
    int dRow, dCol;
    const char* expected;
};

TEST(FormulaText, ShiftMovesRelativePartsOnly) {
    const ShiftCase cases[] = {
        {"=D5-E5", 1, 0, "=D6-E6"},
        {"=$D$5-E5", 3, 0, "=$D$5-E8"},
        {"=D$5+$E5", 2, 1, "=E$5+$E7"},
        {"=SUM(C5:C9)", 1, 0, "=SUM(C6:C10)"},
        {"=A1", -1, 0, "=#REF!"},
        {"=\"A1\"&B2", 1, 0, "=\"A1\"&B3"},
        {"=Sheet2!B2*2", 1, 1, "=Sheet2!C3*2"},
        {"=LOG10(A1)", 1, 0, "=LOG10(A2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftFormula(QString::fromUtf8(c.formula), c.dRow, c.dCol), QString::fromUtf8(c.expected))
            << c.formula;
}

TEST(FormulaText, NormalizeUppercasesFunctionsAndReferences) {
    EXPECT_EQ(normalizeFormula(QStringLiteral("=\"件数:\"&countif(f6:f10,\"a\")")),
              QStringLiteral("=\"件数:\"&COUNTIF(F6:F10,\"a\")"));
    EXPECT_EQ(normalizeFormula(QStringLiteral("=sum($b$1:b2)")), QStringLiteral("=SUM($B$1:B2)"));
}

class FormulaValues : public ::testing::Test {
protected:
    Workbook book;
    Worksheet& ws = book.worksheets(1);

    void SetUp() override {
        // A: texts, B: numbers, C: mixed
        const char* a[] = {"A", "B", "A", "a", "C"};
        const double b[] = {1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i) {
            ws.cells(i + 1, 1).setValue(QString::fromUtf8(a[i]));
            ws.cells(i + 1, 2).setValue(b[i]);
        }
        ws.cells(1, 3).setValue(QStringLiteral("12"));
        ws.range("C2").setValue(QStringLiteral("x"));
    }
    QString eval(const char* f) {
        ws.range("Z1").setFormula(QString::fromUtf8(f));
        return ws.range("Z1").valueText();
    }
};

TEST_F(FormulaValues, FunctionsAndOperators) {
    const std::pair<const char*, const char*> cases[] = {
        {"=SUM(B1:B5)", "15"},
        {"=sum(B1:B5,10,\"5\")", "30"},
        {"=AVERAGE(B1:B5)", "3"},
        {"=COUNT(A1:C5)", "6"},
        {"=COUNTA(A1:C5)", "12"},
        {"=COUNTIF(A1:A5,\"a\")", "3"},
        {"=COUNTIF(B1:B5,\">2\")", "3"},
        {"=COUNTIF(A1:A5,\"<>A\")", "2"},
        {"=COUNTIF(A1:A9,\"\")", "4"},
        {"=SUMIF(A1:A5,\"A\",B1:B5)", "8"},
        {"=SUMIF(B1:B5,\">=4\")", "9"},
        {"=MAX(B1:B5)", "5"},
        {"=MIN(B2:B5,-1)", "-1"},
        {"=IF(B1>0,\"pos\",\"neg\")", "pos"},
        {"=IF(B1<0,1)", "False"},
        {"=ROUND(2.675,2)", "2.68"},
        {"=ROUND(-2.5,0)", "-3"},
        {"=ROUND(1234.5,-2)", "1200"},
        {"=INT(-2.5)", "-3"},
        {"=ABS(-4)", "4"},
        {"=LEN(\"货代abc\")", "5"},
        {"=LEFT(\"abcdef\",2)&RIGHT(\"abcdef\")&MID(\"abcdef\",3,2)", "abfcd"},
        {"=CONCATENATE(A1,\"-\",B2)", "A-2"},
        {"=SUMPRODUCT(B1:B3,B3:B5)", "26"},
        {"=SUMPRODUCT((A1:A5=\"A\")*B1:B5)", "8"},
        {"=2^3*2+-1", "15"},
        {"=10%", "0.1"},
        {"=1/0", "#DIV/0!"},
        {"=C1+1", "13"},
        {"=C2+1", "#VALUE!"},
        {"=\"a\"=\"A\"", "True"},
        {"=1<\"a\"", "True"},
        {"=0.1+0.2", "0.3"},
        {"=B1&\"x\"&1.5", "1x1.5"},
        {"=A100", "0"},
        {"=VLOOKUP(1,B1:B5,1)", "1"},
        {"=foo", "#NAME?"}, // no names are defined
        {"=SUM(B:B)", "15"},
        {"=件数", "#NAME?"},
        // what Excel would not take as a formula stays text
        {"=1，2", "=1，2"},
        {"=(1", "=(1"},
        {"=SUM(1,", "=SUM(1,"},
    };
    for (const auto& [f, want] : cases)
        EXPECT_EQ(eval(f), QString::fromUtf8(want)) << f;
}

TEST_F(FormulaValues, ArbitraryTextsNeitherHangNorCrash) {
    // formulas come from print plans: any text must end in a value or an unsupported formula
    static const char* const pieces[] = {
        "A1", "$B$2",  ":", "SUM(", "IF(", ")",     "(",       ",",
        "\"", "\"x\"", "+", "-",    "*",   "/",     "^",       "&",
        "=",  "<>",    "%", "1.5",  "E",   "#REF!", "Sheet2!", "'",
        "，", "件",    " ", "{",    "}",   "!",     "$",       "COUNTIF(A1:A5,",
        "1E+"};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 3000; ++i) {
        QString f = QStringLiteral("=");
        const int n = 1 + int(next() % 12);
        for (int k = 0; k < n; ++k)
            f += QString::fromUtf8(pieces[next() % (sizeof pieces / sizeof *pieces)]);
        ws.range("Z2").setFormula(f);
        (void)ws.range("Z2").valueText();
        (void)shiftFormula(f, 3, -1);
    }
    SUCCEED();
}

TEST_F(FormulaValues, ArrayFormulaEvaluatesElementwise) {
    ws.range("D1").setFormulaArray(QStringLiteral("=SUM((A1:A5=\"A\")*(B1:B5))"));
    EXPECT_EQ(ws.range("D1").valueText(), QStringLiteral("8"));
    ws.range("D2").setFormulaArray(QStringLiteral("=SUM(IF(B1:B5>2,B1:B5,0))"));
    EXPECT_EQ(ws.range("D2").valueText(), QStringLiteral("12"));
    // the same text as a plain formula takes the cells of its own row only (row 3: "A" and 3)
    ws.range("D3").setFormula(QStringLiteral("=SUM((A1:A5=\"A\")*(B1:B5))"));
    EXPECT_EQ(ws.range("D3").valueText(), QStringLiteral("3"));
}

TEST_F(FormulaValues, CyclesAndLongChainsDoNotCrash) {
    ws.range("E1").setFormula(QStringLiteral("=E2"));
    ws.range("E2").setFormula(QStringLiteral("=E1+1"));
    EXPECT_EQ(ws.range("E1").valueText(), QString());
    // a running total 5000 rows deep
    ws.range("F1").setValue(1.0);
    for (int r = 2; r <= 5000; ++r)
        ws.cells(r, 6).setFormula(QStringLiteral("=F%1+1").arg(r - 1));
    EXPECT_EQ(ws.range("F5000").valueText(), QStringLiteral("5000"));
}

TEST_F(FormulaValues, ValueReadsDatesAndCrossSheetReferences) {
    ws.range("G1").setValue(QStringLiteral("2008-03-05"));
    EXPECT_EQ(ws.range("G1").valueText(), QStringLiteral("2008-03-05"));
    ws.range("G2").setValue(QStringLiteral("2008-03-05 14:07"));
    EXPECT_EQ(ws.range("G2").valueText(), QStringLiteral("2008-03-05 14:07:00"));
    Worksheet& two = book.worksheets(2);
    two.range("A1").setValue(7.0);
    ws.range("G3").setFormula(QStringLiteral("=Sheet2!A1*2"));
    EXPECT_EQ(ws.range("G3").valueText(), QStringLiteral("14"));
    EXPECT_EQ(ws.range("G4").valueText(), QString());
}

} // namespace

namespace {

struct EvalCase {
    const char* formula;
    const char* expected; // the value read as text
    bool array = false;
};

// A small sheet of report rows: A numbers as texts, C kinds with a blank, D amounts.
class ReportRows : public ::testing::Test {
protected:
    Workbook book;
    Worksheet& ws = book.worksheets(1);

    void SetUp() override {
        ws.range("a1").select();
        ws.pasteText(QStringLiteral("编号\t货代\t类\t金额\r\n"
                                    "JC01\t甲\tA\t1.4\r\n"
                                    "JC02\t乙\tB\t2.4\r\n"
                                    "JC10\t甲\tA\t3.4\r\n"
                                    "XY11\t丙\t\t-1.5\r\n"
                                    "JC21\t乙\tB\t0.5\r\n"));
    }
    void check(const EvalCase& c) {
        const Range cell = ws.range("Z3");
        cell.clearContents();
        cell.setNumberFormat(QStringLiteral("General")); // a date result before leaves its format
        if (c.array)
            cell.setFormulaArray(QString::fromUtf8(c.formula));
        else
            cell.setFormula(QString::fromUtf8(c.formula));
        EXPECT_EQ(cell.valueText(), QString::fromUtf8(c.expected)) << c.formula;
    }
};

TEST_F(ReportRows, ArrayFormulasApplyFunctionsElementByElement) {
    const EvalCase cases[] = {
        // ROUND of each amount: 1 + 2 + 3 - 2 + 1; rounding the sum would give 6
        {"=SUM(ROUND(D2:D6,0))", "5", true},
        {"=SUM(INT(D2:D6))", "4", true},
        {"=SUM(ABS(D2:D6))", "9.2", true},
        {"=SUM(LEN(A2:A6))", "20", true},
        {"=SUM((LEFT(A2:A6,2)=\"JC\")*D2:D6)", "7.7", true},
        {"=SUM((RIGHT(A2:A6,1)=\"1\")*1)", "3", true},
        {"=SUM(--(MID(A2:A6,3,1)=\"0\"))", "2", true},
        {"=SUM(COUNTIF(C2:C6,{\"A\",\"B\"}))", "4", true},
        // distinct kinds: the blank C5 counts as a criterion of 0 that nothing matches
        {"=SUM(IFERROR(1/COUNTIF(C2:C6,C2:C6),0))", "2", true},
        {"=SUM(ROW(A2:A4))", "9", true},
        {"=SUM(VLOOKUP({\"JC02\",\"JC21\"},A2:D6,4,FALSE))", "2.9", true},
        {"=SUM(IF(ISNUMBER(FIND(\"J\",A2:A6)),1,0))", "4", true},
        // SUMPRODUCT reads its arguments as arrays without being entered as one
        {"=SUMPRODUCT(ROUND(D2:D6,0))", "5"},
        // a plain formula takes the cell of its own row (row 3) from a one-column range
        {"=ROUND(D2:D6,0)", "2"},
        {"=LEFT(A2:A6,2)&\"-\"", "JC-"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST_F(ReportRows, FunctionsPlansCommonlyHold) {
    ws.range("F1").setValue(QStringLiteral("2008-03-05"));
    const EvalCase cases[] = {
        {"=TEXT(1234.567,\"#,##0.00\")", "1,234.57"},
        {"=TEXT(0.285,\"0.0%\")", "28.5%"},
        {"=TEXT(7,\"000\")", "007"},
        {"=TEXT(-2.5,\"0.0\")", "-2.5"},
        {"=TEXT(-2.5,\"0.0;(0.0)\")", "(2.5)"},
        {"=TEXT(1234567,\"0.00E+00\")", "1.23E+06"},
        {"=TEXT(F1,\"yyyy-mm-dd\")", "2008-03-05"},
        {"=TEXT(F1,\"yyyy年m月d日\")", "2008年3月5日"},
        {"=TEXT(F1+0.75,\"yyyy/mm/dd hh:mm:ss\")", "2008/03/05 18:00:00"},
        {"=TEXT(F1,\"ddd mmm d\")", "Wed Mar 5"},
        {"=TEXT(0.5,\"h:mm AM/PM\")", "12:00 PM"},
        {"=TEXT(\"abc\",\"0.00\")", "abc"},
        {"=TEXT(\"12\",\"0.0\")", "12.0"},
        {"=VLOOKUP(\"jc10\",A2:D6,4,FALSE)", "3.4"},
        {"=VLOOKUP(\"XY*\",A2:D6,2,0)", "丙"},
        {"=VLOOKUP(\"JC99\",A2:D6,2,FALSE)", "#N/A"},
        {"=VLOOKUP(\"JC15\",A2:D6,4)", "3.4"}, // sorted first column: the last not above
        {"=VLOOKUP(\"JC01\",A2:D6,5,FALSE)", "#REF!"},
        {"=VLOOKUP(\"JC01\",A:D,2,FALSE)", "甲"},
        {"=ROUNDUP(3.2,0)&\" \"&ROUNDUP(-3.2,0)&\" \"&ROUNDUP(31415.92654,-2)", "4 -4 31500"},
        {"=ROUNDDOWN(3.9,0)&\" \"&ROUNDDOWN(-3.9,0)&\" \"&ROUNDDOWN(3.14159,3)", "3 -3 3.141"},
        {"=ROUNDUP(0.1+0.2,1)", "0.3"},
        {"=IFERROR(1/0,\"none\")&IFERROR(2,\"none\")", "none2"},
        {"=AND(TRUE,1>0,D2:D3)", "True"},
        {"=OR(FALSE,0,D5>0)", "False"},
        {"=AND(\"x\")", "#VALUE!"},
        {"=NOT(D2>1)", "False"},
        {"=ISBLANK(C5)&ISBLANK(C4)&ISNUMBER(D2)&ISNUMBER(A2)", "TRUEFALSETRUEFALSE"},
        {"=DATE(2008,3,5)*1", "39512"},
        {"=DATE(2008,14,1)*1", "39845"},
        {"=DATE(2008,1,0)*1", "39447"},
        {"=DATE(108,1,1)*1", "39448"},
        {"=DATE(-1,1,1)", "#NUM!"},
        {"=YEAR(F1)&\"/\"&MONTH(F1)&\"/\"&DAY(F1)", "2008/3/5"},
        {"=YEAR(\"2008-03-05\")", "2008"},
        {"=TRIM(\"  a   b  \")", "a b"},
        {"=UPPER(\"abc货\")&LOWER(\"XY\")", "ABC货xy"},
        {"=SUMIFS(D2:D6,B2:B6,\"甲\",D2:D6,\">2\")", "3.4"},
        {"=COUNTIFS(C2:C6,\"B\",D2:D6,\"<1\")", "1"},
        {"=SUBTOTAL(9,D2:D6)", "6.2"},
        {"=SUBTOTAL(1,D2:D5)", "1.425"},
        {"=MOD(10,3)&\" \"&MOD(-10,3)&\" \"&MOD(10,-3)", "1 2 -2"},
        {"=MOD(1,0)", "#DIV/0!"},
        {"=ROW()&\" \"&ROW(C7)", "3 7"},
        {"=FIND(\"b\",\"abcb\")&\" \"&FIND(\"b\",\"abcb\",3)", "2 4"},
        {"=FIND(\"B\",\"abc\")", "#VALUE!"},
        {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\")&\" \"&SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", "a+b+c a-b+c"},
        {"=COUNTIF(C:C,\"A\")&\" \"&SUM(D:D)&\" \"&COUNTA(A:A)", "2 6.2 6"},
        {"=SUM(5:6)", "-1"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST_F(ReportRows, SubtotalLeavesOutHiddenRowsAndNestedSubtotals) {
    ws.range("D7").setFormula(QStringLiteral("=SUBTOTAL(9,D2:D3)"));
    ws.range("a3").setRowHeight(0);
    check({"=SUBTOTAL(9,D2:D7)", "6.2"});
    check({"=SUBTOTAL(109,D2:D7)", "3.8"});
    check({"=SUBTOTAL(103,A2:A6)", "4"});
}

TEST_F(ReportRows, ResultsThatAreDatesGetADateFormat) {
    ws.range("F1").setValue(QStringLiteral("2008-03-05"));
    ws.range("F2").setValue(QStringLiteral("2008/3/5 14:07"));
    ws.range("G9").setNumberFormat(QStringLiteral("0.00"));
    struct Case {
        const char* cell;
        const char* formula;
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"G1", "=DATE(2008,3,5)", "yyyy-mm-dd", "2008-03-05"},
        {"G2", "=F1", "yyyy-mm-dd", "2008-03-05"},
        {"G3", "=F1+7", "yyyy-mm-dd", "2008-03-12"},
        {"G4", "=F2-1", "yyyy-mm-dd hh:mm", "2008-03-04 14:07:00"},
        {"G5", "=YEAR(F1)", "", "2008"},
        {"G6", "=F1*1", "", "39512"},
        {"G7", "=D2+1", "", "2.4"},
        {"G9", "=F1", "0.00", "39512"}, // a cell with a format keeps it
    };
    for (const auto& c : cases) {
        const Range r = ws.range(QString::fromLatin1(c.cell));
        r.setFormula(QString::fromUtf8(c.formula));
        EXPECT_EQ(book.styles().at(ws.cellAt(r.row(), r.column())->style).numberFormat,
                  QString::fromUtf8(c.format))
            << c.formula;
        EXPECT_EQ(r.valueText(), QString::fromUtf8(c.shown)) << c.formula;
    }
    ws.range("G8").setFormula(QStringLiteral("=TODAY()"));
    EXPECT_EQ(ws.range("G8").valueText(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(ReportRows, FunctionsTheEngineCannotComputeAreListedOnce) {
    ws.range("F1").setFormula(QStringLiteral("=NOSUCH(1)+1"));
    ws.range("F2").setFormula(QStringLiteral("=nosuch(2)"));
    ws.range("F3").setFormula(QStringLiteral("=TEXT(1,\"[DBNum1]0\")"));
    ws.range("F4").setFormula(QStringLiteral("=F1*2")); // depends on one, uses nothing unknown
    for (const char* a : {"F1", "F2", "F3", "F4"})
        EXPECT_EQ(ws.range(QString::fromLatin1(a)).valueText(), QString()) << a;
    EXPECT_EQ(book.uncomputedFunctions(), QStringList({QStringLiteral("NOSUCH"), QStringLiteral("TEXT")}));
}

TEST_F(ReportRows, TextsExcelWouldNotTakeAsFormulasStayText) {
    auto nested = [](int depth) {
        QString f = QStringLiteral("=");
        for (int i = 0; i < depth; ++i)
            f += QStringLiteral("ABS(");
        f += u'1';
        for (int i = 0; i < depth; ++i)
            f += u')';
        return f;
    };
    auto sumOfOnes = [](int length) {
        QString f = QStringLiteral("=1");
        while (f.size() + 2 <= length)
            f += QStringLiteral("+1");
        return f;
    };
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("=1，2"), false},
        {QStringLiteral("=(1"), false},
        {QStringLiteral("=SUM(1,"), false},
        {QStringLiteral("=\"abc"), false},
        {QStringLiteral("=SUM (D2)"), false},
        {QStringLiteral("=D2 D3"), false},
        {QStringLiteral("=#OOPS!"), false},
        {QStringLiteral("={1,2;3}"), false},
        {QStringLiteral("=LEN(1,2)"), false},
        {QStringLiteral("=\"") + QString(256, u'x') + u'"', false},
        {QStringLiteral("=\"") + QString(255, u'x') + u'"', true},
        {nested(64), true},
        {nested(65), false},
        {sumOfOnes(kMaxFormulaLength), true},
        {sumOfOnes(kMaxFormulaLength) + QStringLiteral("+1"), false},
        {QStringLiteral("={1,2;3,4}"), true},
        {QStringLiteral("=SUM($D:$D)+SUM(2:2)"), true},
        {QStringLiteral("=NOSUCH(1)"), true}, // unknown to the engine, still a formula to Excel
    };
    for (const auto& [text, formula] : cases) {
        ws.range("a9").select();
        ws.pasteText(text);
        ws.range("B9").setValue(text);
        ws.range("C9").setFormula(text);
        for (int col = 1; col <= 3; ++col) {
            const Cell* cell = ws.cellAt(9, col);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->kind, formula ? CellKind::Formula : CellKind::Text)
                << text.left(40).toStdString();
            if (!formula) {
                EXPECT_EQ(ws.cells(9, col).valueText(), text);
            }
        }
    }
    // Excel refuses such an array formula; the summary expressions rely on the error
    ws.range("D9").setValue(1.0);
    EXPECT_THROW(ws.range("D9").setFormulaArray(QStringLiteral("=SUM((C2:C6=\"A\")*D2:D6")), WorkbookError);
    EXPECT_EQ(ws.range("D9").valueText(), QStringLiteral("1"));
}

TEST_F(ReportRows, LeadingApostropheMakesText) {
    ws.range("a9").select();
    ws.pasteText(QStringLiteral("'00123\t'=1+1\t'2008-03-05\t'"));
    const std::pair<const char*, const char*> cases[] = {
        {"A9", "00123"}, {"B9", "=1+1"}, {"C9", "2008-03-05"}, {"D9", ""}};
    for (const auto& [cell, text] : cases) {
        const Range r = ws.range(QString::fromLatin1(cell));
        EXPECT_EQ(ws.cellAt(r.row(), r.column())->kind, CellKind::Text) << cell;
        EXPECT_EQ(r.valueText(), QString::fromUtf8(text)) << cell;
    }
    ws.range("E9").setValue(QStringLiteral("'42"));
    EXPECT_EQ(ws.range("E9").value().kind, Value::Kind::Text);
}

TEST(FormulaValuesEdge, NoInfiniteOrNaNResults) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(std::numeric_limits<double>::infinity());
    ws.range("A2").setValue(1e308);
    const std::pair<const char*, const char*> cases[] = {
        {"=A1", "#NUM!"}, {"=A2*10", "#NUM!"}, {"=SUM(A2,A2)", "#NUM!"}, {"=10^400", "#NUM!"}};
    for (const auto& [f, want] : cases) {
        ws.range("B1").setFormula(QString::fromUtf8(f));
        EXPECT_EQ(ws.range("B1").valueText(), QString::fromUtf8(want)) << f;
    }
}

} // namespace
