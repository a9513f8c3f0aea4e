#include "qstringprint.h"
#include "workbook.h"
#include "workbookerror.h"

#include <functional>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

QString formulaAt(Worksheet& ws, int row, int col) {
    const Cell* c = ws.cellAt(row, col);
    return c && c->kind == CellKind::Formula ? c->text : QString();
}

bool hasMerge(const Worksheet& ws, const char* address) {
    CellRect r;
    parseRangeAddress(QString::fromLatin1(address), &r);
    for (const CellRect& m : ws.merges())
        if (m == r)
            return true;
    return false;
}

TEST(Operations, AutoFillCopyMovesRelativeReferencesAndKeepsAbsolute) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    for (int r = 5; r <= 8; ++r) {
        ws.cells(r, 4).setValue(double(r * 10));
        ws.cells(r, 5).setValue(double(r));
    }
    ws.cells(5, "F").setFormula(QStringLiteral("=D5-E5"));
    ws.cells(5, "G").setFormula(QStringLiteral("=$D$5+E5"));
    ws.range("F5", "G5").autoFill(ws.range("F5", "G8"), xl::FillCopy);
    EXPECT_EQ(formulaAt(ws, 6, 6), QStringLiteral("=D6-E6"));
    EXPECT_EQ(formulaAt(ws, 8, 6), QStringLiteral("=D8-E8"));
    EXPECT_EQ(formulaAt(ws, 7, 7), QStringLiteral("=$D$5+E7"));
    EXPECT_EQ(ws.range("F8").valueText(), QStringLiteral("72"));
    EXPECT_EQ(ws.range("G8").valueText(), QStringLiteral("58"));
}

TEST(Operations, InsertShiftDownMovesCellsMergesAndReferences) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(QStringLiteral("head"));
    ws.range("A3").setValue(1.0);
    ws.range("A4").setValue(2.0);
    ws.range("C3").setValue(5.0);
    ws.range("A3", "B3").merge();
    ws.range("A10").setFormula(QStringLiteral("=SUM(A3:A4)+$A$4+C3"));
    ws.range("B1").setFormula(QStringLiteral("=SUM(A1:A4)"));
    ws.range("A3", "B4").insert(xl::ShiftDown);
    EXPECT_EQ(ws.range("A5").valueText(), QStringLiteral("1"));
    EXPECT_EQ(ws.range("A3").valueText(), QString());
    EXPECT_EQ(ws.range("C3").valueText(), QStringLiteral("5")); // outside the inserted columns
    EXPECT_TRUE(hasMerge(ws, "A5:B5"));
    EXPECT_FALSE(hasMerge(ws, "A3:B3"));
    // the formula cell moved down; its references to moved cells followed them
    EXPECT_EQ(formulaAt(ws, 12, 1), QStringLiteral("=SUM(A5:A6)+$A$6+C3"));
    EXPECT_EQ(formulaAt(ws, 1, 2), QStringLiteral("=SUM(A1:A6)"));
    EXPECT_EQ(ws.range("A12").valueText(), QStringLiteral("10"));
}

TEST(Operations, InsertCopiedCellsAndCutBetweenSheets) {
    // the attachment-table sequence: copy on sheet 2, insert on sheet 1, cut to a column, clear sheet 2
    Workbook book;
    Worksheet& one = book.worksheets(1);
    Worksheet& two = book.worksheets(2);
    one.range("A1").setValue(QStringLiteral("title"));
    one.range("A5").setValue(QStringLiteral("lister"));
    two.range("A4").setValue(QStringLiteral("cap"));
    two.range("B4").setValue(QStringLiteral("n"));
    two.range("A5").setValue(QStringLiteral("x"));
    two.range("B5").setValue(3.0);
    two.range("B6").setFormula(QStringLiteral("=SUM(B5:B5)"));
    two.range("A5", "A6").merge();
    two.range("a3", "B6").copy();
    one.activate();
    one.range("a5").insert(xl::ShiftDown);
    EXPECT_EQ(one.range("A6").valueText(), QStringLiteral("cap"));
    EXPECT_EQ(one.range("B7").valueText(), QStringLiteral("3"));
    EXPECT_EQ(formulaAt(one, 8, 2), QStringLiteral("=SUM(B7:B7)"));
    EXPECT_TRUE(hasMerge(one, "A7:A8"));
    EXPECT_EQ(one.range("A9").valueText(), QStringLiteral("lister"));
    // move the table to start in column C; references into the moved block follow it
    one.range("a5", "B8").cut(one.range("C5", "D8"));
    EXPECT_EQ(one.range("A6").valueText(), QString());
    EXPECT_EQ(one.range("C6").valueText(), QStringLiteral("cap"));
    EXPECT_EQ(formulaAt(one, 8, 4), QStringLiteral("=SUM(D7:D7)"));
    EXPECT_EQ(one.range("D8").valueText(), QStringLiteral("3"));
    EXPECT_TRUE(hasMerge(one, "C7:C8"));
    EXPECT_FALSE(hasMerge(one, "A7:A8"));
    two.cellsAll().clearContents();
    two.cellsAll().entireRow().deleteEntireRows();
    EXPECT_EQ(two.rowCount(), 0);
    EXPECT_TRUE(two.merges().empty());
    EXPECT_EQ(one.range("D8").valueText(), QStringLiteral("3"));
}

TEST(Operations, EditingEndsCopyModeSoInsertAddsBlankCells) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(QStringLiteral("copied"));
    ws.range("A2").setValue(QStringLiteral("below"));
    ws.range("A1").copy();
    ws.range("C1").setValue(1.0);
    ws.range("A2").insert(xl::ShiftDown);
    EXPECT_EQ(ws.range("A2").valueText(), QString());
    EXPECT_EQ(ws.range("A3").valueText(), QStringLiteral("below"));
}

TEST(Operations, CopyToAnotherSheetShiftsFormulasAndCutKeepsReferencesToMovedCells) {
    Workbook book;
    Worksheet& one = book.worksheets(1);
    Worksheet& two = book.worksheets(2);
    one.range("A1").setValue(2.0);
    one.range("B1").setFormula(QStringLiteral("=A1*10"));
    one.range("C1").setFormula(QStringLiteral("=B1+1"));
    one.range("A1", "B1").copy(two.range("B3"));
    EXPECT_EQ(formulaAt(two, 3, 3), QStringLiteral("=B3*10"));
    EXPECT_EQ(two.range("C3").valueText(), QStringLiteral("20"));
    // Copy to the clipboard, then Paste at the selected cell
    one.range("A1", "B1").copy();
    two.range("D10").select();
    two.paste();
    EXPECT_EQ(formulaAt(two, 10, 5), QStringLiteral("=D10*10"));
    // cut to sheet 2: the formula left on sheet 1 now points at sheet 2
    one.range("A1", "B1").cut(two.range("A6"));
    EXPECT_EQ(formulaAt(one, 1, 3), QStringLiteral("=Sheet2!B6+1"));
    EXPECT_EQ(formulaAt(two, 6, 2), QStringLiteral("=A6*10"));
    EXPECT_EQ(one.range("C1").valueText(), QStringLiteral("21"));
}

TEST(Operations, DeleteRowsShrinksRangesAndInvalidatesLostCells) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    for (int r = 1; r <= 6; ++r)
        ws.cells(r, 1).setValue(double(r));
    ws.range("B1").setFormula(QStringLiteral("=SUM(A1:A6)"));
    ws.range("B2").setFormula(QStringLiteral("=A4"));
    ws.range("B6").setFormula(QStringLiteral("=A6"));
    ws.range("C2", "C5").merge();
    ws.range("A3", "A4").entireRow().deleteEntireRows();
    EXPECT_EQ(formulaAt(ws, 1, 2), QStringLiteral("=SUM(A1:A4)"));
    EXPECT_EQ(formulaAt(ws, 2, 2), QStringLiteral("=#REF!"));
    EXPECT_EQ(formulaAt(ws, 4, 2), QStringLiteral("=A4"));
    EXPECT_EQ(ws.range("B1").valueText(), QStringLiteral("14"));
    EXPECT_TRUE(hasMerge(ws, "C2:C3"));
}

TEST(Operations, MergeKeepsUpperLeftValueAndMergeGroupCellsMergesRuns) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(QStringLiteral("keep"));
    ws.range("B1").setValue(QStringLiteral("gone"));
    ws.range("a1", "C1").merge();
    EXPECT_EQ(ws.range("A1").valueText(), QStringLiteral("keep"));
    EXPECT_EQ(ws.range("B1").valueText(), QString());
    // an empty upper-left cell takes the first value of the area, as Excel does
    ws.range("E3").setValue(QStringLiteral("12"));
    ws.range("F3").setValue(QStringLiteral("later"));
    ws.range("a3", "F3").merge();
    EXPECT_EQ(ws.range("A3").valueText(), QStringLiteral("12"));
    EXPECT_EQ(ws.range("E3").valueText(), QString());
    EXPECT_EQ(ws.range("F3").valueText(), QString());
    // runs 2, 3, 1 of column C (64 + 3) from row 6
    ws.mergeGroupCells({2, 3, 1}, 64 + 3, 6);
    EXPECT_TRUE(hasMerge(ws, "C6:C7"));
    EXPECT_TRUE(hasMerge(ws, "C8:C10"));
    EXPECT_EQ(ws.merges().size(), 4u);
    // an overlapping merge takes the merged areas in
    ws.range("C7", "D8").merge();
    EXPECT_TRUE(hasMerge(ws, "C6:D10"));
    EXPECT_EQ(ws.merges().size(), 3u);
}

TEST(Operations, MergeKeepingCoveredValuesLeavesThemToFormulas) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("A\t1\r\nA\t2\r\nA\t3\r\nB\t4\r\nB\t5\r\n"));
    ws.range("C1").setValue(QStringLiteral("=COUNTIF(A1:A5,\"A\")"));
    ws.range("C2").setValue(QStringLiteral("=SUMIF(A1:A5,\"B\",B1:B5)"));
    ws.mergeGroupCells({3, 2}, 64 + 1, 1, true);
    EXPECT_TRUE(hasMerge(ws, "A1:A3"));
    EXPECT_TRUE(hasMerge(ws, "A4:A5"));
    EXPECT_EQ(ws.range("A2").valueText(), QStringLiteral("A"));
    EXPECT_EQ(ws.range("C1").valueText(), QStringLiteral("3"));
    EXPECT_EQ(ws.range("C2").valueText(), QStringLiteral("9"));
    // the plain merge clears them, so the same formulas see one value per run
    ws.mergeGroupCells({3, 2}, 64 + 1, 1);
    EXPECT_EQ(ws.range("A2").valueText(), QString());
    EXPECT_EQ(ws.range("C1").valueText(), QStringLiteral("1"));
}

TEST(Operations, FormatsFontsBordersAndAutoFit) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(QStringLiteral("short"));
    ws.range("A2").setValue(QStringLiteral("中文中文中文"));
    ws.range("B1").setValue(QStringLiteral("abc"));
    const Range r = ws.range("A1", "B2");
    r.setNumberFormat(QStringLiteral("0.00"));
    r.setHorizontalAlignment(xl::Center);
    r.font().setName(QStringLiteral("黑体"));
    r.font().setColor(0x0000FF);
    r.borders().setLineStyle(xl::Continuous);
    r.borders().setWeight(xl::Thin);
    const Style& s = book.styles().at(ws.cellAt(2, 2)->style);
    EXPECT_EQ(s.numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(s.hAlign, xl::Center);
    EXPECT_EQ(s.fontName, QStringLiteral("黑体"));
    EXPECT_EQ(s.color, 0x0000FFu);
    EXPECT_EQ(s.borderStyle, xl::Continuous);
    ws.range("A1", "B2").autoFitColumns();
    const double a = ws.columnWidths().at(1), b = ws.columnWidths().at(2);
    EXPECT_GT(a, 12.0); // six CJK characters count twelve
    EXPECT_LT(b, 5.0);
    ws.range("a2").setRowHeight(0);
    EXPECT_EQ(ws.rowAt(2).height, 0);
}

TEST(Operations, ExpressionScratchCellReadsCountifAndArrayValues) {
    // summary expressions: an array formula in B<R> per distinct value, read back as text
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    const char* kinds[] = {"A", "B", "A", "A", "B"};
    for (int i = 0; i < 5; ++i) {
        ws.cells(6 + i, 3).setValue(QString::fromLatin1(kinds[i]));
        ws.cells(6 + i, 4).setValue(double(i + 1));
    }
    ws.range("b12").clearContents();
    ws.range("b12").setFormulaArray(QStringLiteral("=sum((C6:C10=\"A\")*D6:D10)"));
    EXPECT_EQ(ws.cells(12, 2).valueText(), QStringLiteral("8"));
    ws.range("b12").setFormula(QStringLiteral("=\"件数:\"&\"Ax\"&countif(C6:C10,\"A\")"));
    EXPECT_EQ(ws.cells(12, 2).valueText(), QStringLiteral("件数:Ax3"));
    ws.range("b12").clearContents();
    EXPECT_EQ(ws.cells(12, 2).valueText(), QString());
}

TEST(Operations, MacrosAreKeptNotRun) {
    Workbook book;
    book.addMacro(QStringLiteral("m1"), QStringLiteral("Range(\"A1\").Select"));
    EXPECT_FALSE(book.runMacro(QStringLiteral("module.m1")));
    ASSERT_EQ(book.macros().size(), 1u);
    EXPECT_EQ(book.macros()[0].name, QStringLiteral("m1"));
}

} // namespace

namespace {

TEST(OperationErrors, BadAddressesSheetsAndDestinationsThrow) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    Worksheet& other = book.worksheets(2);
    ws.range("A1").setFormula(QStringLiteral("=1"));
    const std::function<void()> bad[] = {
        [&] { ws.range(QStringLiteral("")); },
        [&] { ws.range(QStringLiteral("A0")); },
        [&] { ws.range(QStringLiteral("A1048577")); },
        [&] { ws.range(QStringLiteral("XFE1")); },
        [&] { ws.range(QStringLiteral("1A")); },
        [&] { ws.range(QStringLiteral("A1:")); },
        [&] { ws.range(QStringLiteral("A1"), QStringLiteral("B")); },
        [&] { ws.cells(0, 1); },
        [&] { ws.cells(1, kMaxColumns + 1); },
        [&] { ws.cells(1, QStringLiteral("A1")); },
        [&] { book.worksheets(0); },
        [&] { book.worksheets(Workbook::kMaxSheets + 1); },
        // AutoFill: destination without the source, on another sheet, in two directions, not a copy
        [&] { ws.range("A1").autoFill(ws.range("B1", "B5")); },
        [&] { ws.range("A1").autoFill(other.range("A1", "A5")); },
        [&] { ws.range("A1").autoFill(ws.range("A1", "C5")); },
        [&] { ws.range("A1").autoFill(ws.range("A1", "A5"), 2); },
        [&] { ws.range("A1").autoFill(Range()); },
        [&] { ws.range("A1", "B2").cut(ws.range(QStringLiteral("A%1").arg(kMaxRows))); },
        [&] { ws.range("A1").insert(-4161); },
    };
    for (std::size_t i = 0; i < std::size(bad); ++i)
        EXPECT_THROW(bad[i](), WorkbookError) << "case " << i;
    EXPECT_EQ(book.worksheetCount(), 2);
    EXPECT_EQ(ws.cellAt(5, 1), nullptr); // nothing was half done
}

TEST(OperationErrors, WholeColumnsAndRowsAreAddresses) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    EXPECT_EQ(ws.range("c:A").rect(), (CellRect{1, 1, kMaxRows, 3}));
    EXPECT_EQ(ws.range("$3:5").rect(), (CellRect{3, 1, 5, kMaxColumns}));
    EXPECT_EQ(book.worksheets(3).name(), QStringLiteral("Sheet3"));
}

TEST(Operations, AutoFillUpwardAndLeftwardKeepsTheSourcePattern) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    for (int c = 1; c <= 6; ++c)
        ws.cells(1, c).setValue(double(c * 10));
    ws.range("E5").setFormula(QStringLiteral("=E1+1"));
    ws.range("F5").setValue(QStringLiteral("x"));
    ws.range("E5", "F5").autoFill(ws.range("B5", "F5"));
    EXPECT_EQ(formulaAt(ws, 5, 3), QStringLiteral("=C1+1"));
    EXPECT_EQ(ws.range("D5").valueText(), QStringLiteral("x"));
    EXPECT_EQ(ws.range("B5").valueText(), QStringLiteral("x"));
    EXPECT_EQ(ws.range("C5").valueText(), QStringLiteral("31"));
    ws.range("A9").setFormula(QStringLiteral("=A$1*2+ROW()"));
    ws.range("A10").setValue(QStringLiteral("gap"));
    ws.range("A9", "A10").autoFill(ws.range("A6", "A10"));
    EXPECT_EQ(formulaAt(ws, 7, 1), QStringLiteral("=A$1*2+ROW()"));
    EXPECT_EQ(ws.range("A7").valueText(), QStringLiteral("27"));
    EXPECT_EQ(ws.range("A6").valueText(), QStringLiteral("gap"));
    EXPECT_EQ(ws.range("A8").valueText(), QStringLiteral("gap"));
}

TEST(Operations, WholeColumnReferencesSurviveRowEdits) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    for (int r = 1; r <= 4; ++r)
        ws.cells(r, 1).setValue(double(r));
    ws.range("C1").setFormula(QStringLiteral("=SUM(A:A)+SUM($2:$2)"));
    ws.range("A2").entireRow().insert();
    EXPECT_EQ(formulaAt(ws, 1, 3), QStringLiteral("=SUM(A:A)+SUM($3:$3)"));
    ws.range("A4", "A5").entireRow().deleteEntireRows();
    EXPECT_EQ(formulaAt(ws, 1, 3), QStringLiteral("=SUM(A:A)+SUM($3:$3)"));
    EXPECT_EQ(ws.range("C1").valueText(), QStringLiteral("5")); // A1 + A3, and row 3 again
    ws.range("C1").copy(ws.range("D2"));
    EXPECT_EQ(formulaAt(ws, 2, 4), QStringLiteral("=SUM(B:B)+SUM($3:$3)"));
}

} // namespace
