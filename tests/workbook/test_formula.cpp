#include "formulatokens.h"
#include "qstringprint.h"
#include "workbook.h"

#include <gtest/gtest.h>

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
