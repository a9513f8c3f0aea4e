#include "qstringprint.h"
#include "workbook.h"

#include <gtest/gtest.h>

using namespace qadrex;

namespace {

struct PasteCase {
    const char* text;
    CellKind kind;
    const char* valueText; // Value read as text
    const char* format;    // number format the cell ends with
};

TEST(Paste, FieldsConvertAsExcelReadsPastedText) {
    const PasteCase cases[] = {
        {"123", CellKind::Number, "123", ""},
        {"00123", CellKind::Number, "123", ""},
        {"-12.50", CellKind::Number, "-12.5", ""},
        {" 7 ", CellKind::Number, "7", ""},
        {"1,234.5", CellKind::Number, "1234.5", "#,##0.00"},
        {"1,23", CellKind::Text, "1,23", ""},
        {"(12)", CellKind::Number, "-12", ""},
        {"1.5E3", CellKind::Number, "1500", ""},
        {"12%", CellKind::Number, "0.12", "0%"},
        {"2008-03-05", CellKind::Number, "2008-03-05", "yyyy-mm-dd"},
        {"2008/3/5 14:07", CellKind::Number, "2008-03-05 14:07:00", "yyyy-mm-dd hh:mm"},
        {"14:07:30", CellKind::Number, "14:07:30", "hh:mm:ss"},
        {"2008-02-30", CellKind::Text, "2008-02-30", ""},
        {"TRUE", CellKind::Bool, "True", ""},
        {"123456789012345678", CellKind::Text, "123456789012345678", ""}, // long ids keep their digits
        {"=1+2", CellKind::Formula, "3", ""},
        {"=", CellKind::Text, "=", ""},
        {"-", CellKind::Text, "-", ""},
        {"ABC123", CellKind::Text, "ABC123", ""},
        {"制表时间:2008-03-05 14:07", CellKind::Text, "制表时间:2008-03-05 14:07", ""},
    };
    for (const auto& c : cases) {
        Workbook book;
        Worksheet& ws = book.worksheets(1);
        ws.range("B2").select();
        ws.pasteText(QString::fromUtf8(c.text));
        const Cell* cell = ws.cellAt(2, 2);
        ASSERT_NE(cell, nullptr) << c.text;
        EXPECT_EQ(cell->kind, c.kind) << c.text;
        EXPECT_EQ(ws.range("B2").valueText(), QString::fromUtf8(c.valueText)) << c.text;
        EXPECT_EQ(book.styles().at(cell->style).numberFormat, QString::fromUtf8(c.format)) << c.text;
    }
}

TEST(Paste, TextFormatColumnsKeepTextAndRowsEndAtCrLfCrOrLf) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("B1", "B5").setNumberFormat(QStringLiteral("@"));
    ws.range("C3").setValue(QStringLiteral("old"));
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("x\t00123\t1\r\ny\t=1+1\r\r\nz\t\t\nlast"));
    EXPECT_EQ(ws.range("B1").valueText(), QStringLiteral("00123"));
    EXPECT_EQ(ws.cellAt(1, 2)->kind, CellKind::Text);
    EXPECT_EQ(ws.range("C1").valueText(), QStringLiteral("1"));
    EXPECT_EQ(ws.cellAt(2, 2)->kind, CellKind::Text); // "@" keeps "=" texts too
    EXPECT_EQ(ws.range("A2").valueText(), QStringLiteral("y"));
    EXPECT_EQ(ws.range("A3").valueText(), QString()); // the lone CR ended row 2, CR LF ended row 3
    EXPECT_EQ(ws.range("A4").valueText(), QStringLiteral("z"));
    EXPECT_EQ(ws.range("A5").valueText(), QStringLiteral("last"));
    EXPECT_EQ(ws.rowCount(), 5);
}

TEST(Paste, QuotedFieldsAndEmptyFieldsClearCells) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("B1").setValue(QStringLiteral("old"));
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("\"a\tb\"\"c\"\t\t\"x\"y"));
    EXPECT_EQ(ws.range("A1").valueText(), QStringLiteral("a\tb\"c"));
    EXPECT_EQ(ws.range("B1").valueText(), QString());
    EXPECT_EQ(ws.range("C1").valueText(), QStringLiteral("\"x\"y"));
}

TEST(Paste, SetValueReadsTypedText) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.cells(1, 1).setValue(QStringLiteral("12"));
    ws.cells(1, "B").setValue(QStringLiteral("=A1*2"));
    EXPECT_EQ(ws.cellAt(1, 1)->kind, CellKind::Number);
    EXPECT_EQ(ws.range("B1").valueText(), QStringLiteral("24"));
}

} // namespace
