// The call sequence the report writer makes for one plan with an attachment table, checked on
// the resulting sheet: paste, totals, formula column, merges, summary expression, attachment.
#include "qstringprint.h"
#include "workbook.h"

#include <gtest/gtest.h>

using namespace qadrex;

namespace {

bool hasMerge(const Worksheet& ws, const char* address) {
    CellRect r;
    parseRangeAddress(QString::fromLatin1(address), &r);
    for (const CellRect& m : ws.merges())
        if (m == r)
            return true;
    return false;
}

TEST(ReportFlow, MainSheetWithAttachmentTable) {
    Workbook book;
    Worksheet& ws = book.activeSheet();
    // H = 1, N = 5, S = 1, C = 4 (jcbh, hd, jz, formula), T = 1, K = 1, E = 1, F = 1, B = 2
    ws.range("B5", "B11").setNumberFormat(QStringLiteral("@"));
    ws.range("D5", "D11").setHorizontalAlignment(xl::Right);
    QString block = QStringLiteral("进仓列表\r\n\r\n\r\n客户:甲\r\n序号\t编号\t货代\t净重\t双倍\r\n");
    const char* hd[] = {"A", "A", "B", "B", "B"};
    for (int r = 1; r <= 5; ++r)
        block += QStringLiteral("%1\t%2\t%3\t%4\t\t\r\n")
                     .arg(r)
                     .arg(QStringLiteral("0%1").arg(r))
                     .arg(QString::fromLatin1(hd[r - 1]))
                     .arg(r);
    block += QStringLiteral("合计\r\n");
    block +=
        QStringLiteral("=\"件数:\"&\"Ax\"&countif(C6:C10,\"A\")&\"  \"&\"Bx\"&countif(C6:C10,\"B\")\r\n");
    block += QStringLiteral("\r\n");     // the summary expression row
    block += QStringLiteral("备注\r\n"); // foot line
    block += QStringLiteral("\r\r制表:张三           审核：         制表时间:2008-03-05 14:07");
    ws.range("a1").select();
    ws.pasteText(block);
    ws.range("a1", "a1").select();
    ws.cells(1, 1).font().setBold(true);
    ws.range("a5", "E11").borders().setLineStyle(xl::Continuous);
    ws.range("a1", "E1").merge();
    ws.cells(6, "E").setFormula(QStringLiteral("=D6*2"));
    ws.cells(6, "E").autoFill(ws.range("E6", "E10"), xl::FillCopy);
    ws.cells(11, 4).setValue(QStringLiteral("=sum(D6:D10)"));
    ws.range("C5", "C11").autoFitColumns();
    ws.range("a1").setColumnWidth(4);
    EXPECT_EQ(ws.range("A12").valueText(), QStringLiteral("件数:Ax2  Bx3"));
    ws.mergeGroupCells({2, 3}, 64 + 3, 6);
    // summary expression in row 13, column B as scratch space
    QString text = QStringLiteral("汇总:");
    for (const QString& v : {QStringLiteral("A"), QStringLiteral("B")}) {
        ws.range("b13").clearContents();
        ws.range("b13").setFormulaArray(QStringLiteral("=sum((C6:C10=\"%1\")*D6:D10)").arg(v));
        text += v + QStringLiteral("x") + ws.cells(13, 2).valueText() + QStringLiteral("  ");
    }
    ws.range("b13").clearContents();
    ws.cells(13, 1).setValue(text);
    ws.pageSetup().centerFooter = QStringLiteral("&09 &p/&n");

    EXPECT_EQ(ws.range("B6").valueText(), QStringLiteral("01"));
    EXPECT_EQ(ws.range("E10").valueText(), QStringLiteral("10"));
    EXPECT_EQ(ws.range("D11").valueText(), QStringLiteral("15"));
    // merging keeps only the upper-left value, so counts and expressions see C7, C9 and C10 empty
    EXPECT_EQ(ws.range("A12").valueText(), QStringLiteral("件数:Ax1  Bx1"));
    EXPECT_EQ(ws.range("A13").valueText(), QStringLiteral("汇总:Ax1  Bx3  "));
    EXPECT_EQ(ws.range("A17").valueText().left(3), QStringLiteral("制表:"));
    EXPECT_TRUE(hasMerge(ws, "C6:C7"));
    EXPECT_TRUE(hasMerge(ws, "C8:C10"));

    // attachment: a two-column table built on sheet 2, inserted below the foot line at column C
    Worksheet& two = book.worksheets(2);
    two.activate();
    two.range("a1").select();
    two.pasteText(QStringLiteral("\r\n\r\n\r\n费用\t金额\r\n仓储\t100\r\n合计\t=sum(B5:B5)"));
    two.range("a3", "B6").copy();
    int startRow = 15;
    ws.range(QStringLiteral("a%1").arg(startRow)).insert(xl::ShiftDown);
    ws.range(QStringLiteral("a%1").arg(startRow), QStringLiteral("B%1").arg(startRow + 6 - 3))
        .cut(ws.range(QStringLiteral("C%1").arg(startRow), QStringLiteral("D%1").arg(startRow + 6 - 3)));
    two.cellsAll().clearContents();
    two.cellsAll().entireRow().deleteEntireRows();
    ws.activate();

    EXPECT_EQ(ws.range("C16").valueText(), QStringLiteral("费用"));
    EXPECT_EQ(ws.range("D17").valueText(), QStringLiteral("100"));
    EXPECT_EQ(ws.cellAt(18, 4)->text, QStringLiteral("=SUM(D17:D17)"));
    EXPECT_EQ(ws.range("D18").valueText(), QStringLiteral("100"));
    EXPECT_EQ(ws.range("A16").valueText(), QString());
    EXPECT_EQ(ws.range("A21").valueText().left(3), QStringLiteral("制表:")); // the lister line moved down
    EXPECT_EQ(two.rowCount(), 0);

    // rows 2 and 3 are empty: row 2 is hidden
    bool blank = true;
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 5 + 64; ++c)
            blank = blank && ws.cells(r, c).valueText().trimmed().isEmpty();
    EXPECT_TRUE(blank);
    ws.range("a2").setRowHeight(0);
    EXPECT_EQ(ws.rowAt(2).height, 0);
}

} // namespace
