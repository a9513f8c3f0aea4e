#include "qstringprint.h"
#include "workbook.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

// Opens the engine's workbook in LibreOffice with the cached results removed, so LibreOffice has
// to compute every formula itself, and compares each of its values with the engine's.
class LibreOffice : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    QString m_office;
    QString m_python;

    void SetUp() override {
        m_office = libreOfficeProgram();
        if (m_office.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed (scripts/deps.sh installs it)";
        m_python = pythonWithOpenpyxl();
        if (m_python.isEmpty())
            GTEST_SKIP() << "python3 with openpyxl is not installed";
    }

    // The cells of the first sheet after LibreOffice recalculated the engine's file.
    QJsonObject recalculated(const Workbook& book) {
        const QString path = m_dir.filePath(QStringLiteral("engine.xlsx"));
        EXPECT_TRUE(book.saveAs(path));
        QString error;
        const QString converted = recalculateWithLibreOffice(path, m_dir.path(), &error);
        EXPECT_FALSE(converted.isEmpty()) << error.toStdString();
        const QJsonObject doc = readBackXlsx(converted, &error);
        EXPECT_FALSE(doc.isEmpty()) << error.toStdString();
        return doc[QStringLiteral("sheets")].toArray()[0][QStringLiteral("cells")].toObject();
    }

    // Every formula cell of the sheet has the engine's value in LibreOffice; returns how many.
    int compareFormulas(const Worksheet& ws, const QJsonObject& cells) {
        int compared = 0;
        for (int r = 1; r <= ws.rowCount(); ++r) {
            const auto& row = ws.rowAt(r).cells;
            for (int c = 1; c <= int(row.size()); ++c) {
                if (row[std::size_t(c - 1)].kind != CellKind::Formula)
                    continue;
                const QString address = columnLetters(c) + QString::number(r);
                const QString formula = row[std::size_t(c - 1)].text;
                const Value mine = ws.valueAt(r, c);
                const QJsonObject lo = cells[address].toObject();
                QJsonValue theirs = lo[QStringLiteral("cached")];
                if (lo.contains(QStringLiteral("cachedSerial")))
                    theirs = lo[QStringLiteral("cachedSerial")];
                ++compared;
                switch (mine.kind) {
                case Value::Kind::Number:
                    EXPECT_TRUE(theirs.isDouble() && std::fabs(theirs.toDouble() - mine.number) <=
                                                         1e-9 * std::max(1.0, std::fabs(mine.number)))
                        << address.toStdString() << " " << formula.toStdString() << ": engine " << mine.number
                        << ", LibreOffice " << theirs.toVariant().toString().toStdString();
                    break;
                case Value::Kind::Bool:
                    EXPECT_EQ(theirs, QJsonValue(mine.number != 0))
                        << address.toStdString() << " " << formula.toStdString();
                    break;
                case Value::Kind::Text:
                case Value::Kind::Error:
                    EXPECT_EQ(theirs.toString(), mine.text)
                        << address.toStdString() << " " << formula.toStdString();
                    break;
                default:
                    ADD_FAILURE() << address.toStdString() << " " << formula.toStdString()
                                  << " has no value in the engine";
                }
            }
        }
        return compared;
    }
};

TEST_F(LibreOffice, ComputesTheSameValuesAsTheEngine) {
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("k\tn\tw\tcode\tday\r\n"
                                "A\t1\t2.5\tJC01\t2008-03-05\r\n"
                                "B\t2\t3\tJC02\t2008-03-31\r\n"
                                "A\t3\t4.25\tXY10\t2008-12-01 08:30\r\n"
                                "C\t-1.5\t0.5\t JC 21 \t2009-01-01\r\n"));
    const QStringList formulas = {
        QStringLiteral("=SUM(B2:B4)"),
        QStringLiteral("=AVERAGE(C2:C4)"),
        QStringLiteral("=COUNTIF(A2:A4,\"A\")"),
        QStringLiteral("=SUMIF(A2:A4,\"A\",C2:C4)"),
        QStringLiteral("=ROUND(C4*1.5,1)"),
        QStringLiteral("=IF(B2>1,\"big\",\"small\")"),
        QStringLiteral("=LEFT(A2&\"xyz\",2)&LEN(\"abcd\")"),
        QStringLiteral("=SUMPRODUCT(B2:B4,C2:C4)"),
        QStringLiteral("=MAX(C2:C4)-MIN(B2:B4)"),
        QStringLiteral("=\"n:\"&COUNTA(A2:A4)"),
        QStringLiteral("=COUNT(A1:E5)+COUNTA(A:A)"),
        QStringLiteral("=TEXT(C4,\"0.00\")&TEXT(1234.5,\"#,##0.0\")&TEXT(0.125,\"0.0%\")&TEXT(7,\"000\")"),
        QStringLiteral("=TEXT(E2,\"yyyy-mm-dd\")&\" \"&TEXT(E4,\"hh:mm\")&\" \"&TEXT(-2.5,\"0.0;(0.0)\")"),
        QStringLiteral("=VLOOKUP(\"JC02\",D2:E5,2,FALSE)"),
        QStringLiteral("=VLOOKUP(2.5,B2:C4,2)"),
        QStringLiteral("=VLOOKUP(\"zz\",A2:C5,2,FALSE)"),
        QStringLiteral("=ROUNDUP(C4,1)+ROUNDDOWN(-C4,1)+ROUNDUP(31415.9,-2)"),
        QStringLiteral("=IFERROR(1/0,\"none\")&IFERROR(B2,0)"),
        QStringLiteral("=AND(B2>0,C2:C4)"),
        QStringLiteral("=OR(B5>0,FALSE)"),
        QStringLiteral("=NOT(ISBLANK(A2))"),
        QStringLiteral("=ISBLANK(F2)"),
        // LibreOffice joins logicals as 1 and 0 where Excel writes TRUE and FALSE: compared apart
        QStringLiteral("=AND(ISNUMBER(B2),NOT(ISNUMBER(A2)))"),
        QStringLiteral("=YEAR(TODAY())>2000"),
        QStringLiteral("=DATE(2008,14,1)"),
        QStringLiteral("=DATE(2008,1,0)*1"),
        QStringLiteral("=YEAR(E3)*10000+MONTH(E3)*100+DAY(E3)"),
        QStringLiteral("=E2+7"),
        QStringLiteral("=TRIM(D5)&UPPER(\"ab\")&LOWER(\"CD\")"),
        QStringLiteral("=SUMIFS(C2:C5,A2:A5,\"A\",B2:B5,\">1\")"),
        QStringLiteral("=COUNTIFS(A2:A5,\"<>B\",C2:C5,\"<3\")"),
        QStringLiteral("=SUBTOTAL(9,B2:B5)+SUBTOTAL(2,A2:C5)"),
        QStringLiteral("=MOD(10,3)+MOD(-10,3)*10+MOD(10,-3)*100"),
        QStringLiteral("=ROW()+ROW(C3)"),
        QStringLiteral("=FIND(\"C\",D3)+FIND(\"0\",D3,4)"),
        QStringLiteral("=SUBSTITUTE(D2,\"0\",\"-\")&SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)"),
        QStringLiteral("=SUM(B:B)+SUM(3:3)"),
        QStringLiteral("=CONCATENATE(A2,\"/\",B3)"),
        QStringLiteral("=1/0"),
        QStringLiteral("=\"a\"+1"),
    };
    for (int i = 0; i < formulas.size(); ++i)
        ws.cells(8 + i, 1).setFormula(formulas[i]);
    const QStringList arrays = {
        QStringLiteral("=SUM((A2:A4=\"A\")*B2:B4)"),
        QStringLiteral("=SUM(ROUND(C2:C5,0))"),
        QStringLiteral("=SUM(INT(C2:C5))+SUM(ABS(B2:B5))"),
        QStringLiteral("=SUM(LEN(D2:D5))"),
        QStringLiteral("=SUM((LEFT(D2:D5,2)=\"JC\")*C2:C5)"),
        QStringLiteral("=SUM((RIGHT(D2:D5,1)=\"1\")*1)+SUM((MID(D2:D5,3,1)=\"0\")*10)"),
        QStringLiteral("=SUM(COUNTIF(A2:A5,A2:A5))"),
        QStringLiteral("=SUM(IF(B2:B5>1,C2:C5,0))"),
        QStringLiteral("=SUM(ROW(A2:A4))"),
        QStringLiteral("=SUM(COUNTIF(A2:A5,{\"A\",\"C\"}))"),
    };
    for (int i = 0; i < arrays.size(); ++i)
        ws.cells(8 + i, 3).setFormulaArray(arrays[i]);
    const QJsonObject cells = recalculated(book);
    EXPECT_EQ(compareFormulas(ws, cells), formulas.size() + arrays.size());
}

TEST_F(LibreOffice, CountsOverMergedCellsAgree) {
    // a report's merged column: merging keeps the first value of each run, and both programs
    // count what the file holds
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("a1").select();
    QString block = QStringLiteral("no\tkind\tqty\r\n");
    const char* kinds[] = {"A", "A", "B", "B", "B", "C"};
    for (int r = 0; r < 6; ++r)
        block += QStringLiteral("%1\t%2\t%3\r\n").arg(r + 1).arg(QString::fromLatin1(kinds[r])).arg(r + 1);
    ws.pasteText(block);
    ws.mergeGroupCells({2, 3, 1}, 64 + 2, 2);
    ws.range("A9").setFormula(
        QStringLiteral("=\"件数:\"&\"Ax\"&COUNTIF(B2:B7,\"A\")&\"  \"&\"Bx\"&COUNTIF(B2:B7,\"B\")"));
    ws.range("A10").setFormula(QStringLiteral("=COUNTA(B2:B7)"));
    ws.range("A11").setFormula(QStringLiteral("=COUNTIF(B2:B7,\"\")"));
    ws.range("A12").setFormulaArray(QStringLiteral("=SUM((B2:B7=\"B\")*C2:C7)"));
    ws.range("A13").setFormula(QStringLiteral("=COUNTIFS(B2:B7,\"<>\",C2:C7,\">1\")"));
    const QJsonObject cells = recalculated(book);
    EXPECT_EQ(compareFormulas(ws, cells), 5);
    EXPECT_EQ(ws.range("A9").valueText(), QStringLiteral("件数:Ax1  Bx1"));
}

} // namespace
