#include "qstringprint.h"
#include "workbook.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace qadrex;

namespace {

// A small report: title, captions, rows pasted as text, totals, formats and page setup.
void buildReport(Workbook& book) {
    Worksheet& ws = book.worksheets(1);
    ws.range("C4", "C9").setNumberFormat(QStringLiteral("@"));
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("货代进仓列表\r\n\r\n\r\n序号\t编号\t代码\t件数\t毛重\r\n"
                                "1\tJC001\t00123\t3\t10.5\r\n2\tJC002\t00456\t4\t20\r\n"
                                "合计\r\n=\"件数:\"&\"3x\"&countif(D5:D6,\"3\")\r\r制表:张三"));
    ws.cells(7, "D").setFormula(QStringLiteral("=sum(D5:D6)"));
    ws.cells(7, 5).setFormula(QStringLiteral("=SUM(E5:E6)"));
    ws.range("F5").setFormula(QStringLiteral("=D5*E5"));
    ws.range("F5").autoFill(ws.range("F5", "F6"), xl::FillCopy);
    ws.range("G5").setFormula(QStringLiteral("=NOSUCHFUNCTION(D5)"));
    ws.range("H5").setFormulaArray(QStringLiteral("=SUM(D5:D6*E5:E6)"));
    ws.range("E5", "E7").setNumberFormat(QStringLiteral("0.00"));
    ws.range("E5", "E7").setHorizontalAlignment(xl::Right);
    ws.range("a4", "E7").borders().setLineStyle(xl::Continuous);
    ws.range("a4", "E7").borders().setWeight(xl::Thin);
    ws.range("a4", "E7").setVerticalAlignment(xl::Center);
    const Range title = ws.cells(1, 1);
    title.font().setName(QStringLiteral("楷体_GB2312"));
    title.font().setSize(16);
    title.font().setBold(true);
    ws.range("a4", "E4").font().setColor(0x0000FF); // red as 0x00BBGGRR
    ws.range("a4", "E4").font().setItalic(true);
    ws.range("a4", "E4").font().setUnderline(true);
    ws.range("B5", "B6").setWrapText(true);
    ws.range("a1", "a1").setHorizontalAlignment(xl::Center);
    ws.range("a1", "E1").merge();
    ws.range("C4").setColumnWidth(12);
    ws.range("a1").setColumnWidth(4);
    ws.range("a2").setRowHeight(0);
    ws.range("a1").setRowHeight(41);
    PageSetup& p = ws.pageSetup();
    p.paperSize = 9;
    p.orientation = xl::Landscape;
    p.leftMargin = p.rightMargin = 20 / 0.35;
    p.topMargin = p.bottomMargin = 10 / 0.35;
    p.centerHorizontally = true;
    p.centerFooter = QStringLiteral("&09 &p/&n");
    book.worksheets(2).range("A1").setValue(QStringLiteral("second"));
    ws.activate();
}

class XlsxGolden : public ::testing::Test {
protected:
    static QJsonObject s_doc;
    static QJsonObject s_sheet;

    static void SetUpTestSuite() {
        QTemporaryDir dir;
        Workbook book;
        buildReport(book);
        const QString path = dir.filePath(QStringLiteral("report.xlsx"));
        QString error;
        ASSERT_TRUE(book.saveAs(path, &error)) << error.toStdString();
        s_doc = readBackXlsx(path, &error);
        ASSERT_FALSE(s_doc.isEmpty()) << error.toStdString();
        s_sheet = s_doc[QStringLiteral("sheets")].toArray()[0].toObject();
    }
    static QJsonObject cell(const char* address) {
        return s_sheet[QStringLiteral("cells")].toObject()[QString::fromLatin1(address)].toObject();
    }
};
QJsonObject XlsxGolden::s_doc;
QJsonObject XlsxGolden::s_sheet;

TEST_F(XlsxGolden, ValuesAndTypes) {
    struct Case {
        const char* cell;
        const char* type;
        QJsonValue value;
    };
    const Case cases[] = {
        {"A1", "s", QStringLiteral("货代进仓列表")},
        {"B4", "s", QStringLiteral("编号")},
        {"A5", "n", 1},
        {"C5", "s", QStringLiteral("00123")}, // "@" column keeps the text as typed
        {"D5", "n", 3},
        {"E5", "n", 10.5},
        {"A7", "s", QStringLiteral("合计")},
        {"A10", "s", QStringLiteral("制表:张三")}, // the lone CRs end rows 8 and 9
    };
    for (const auto& c : cases) {
        const QJsonObject o = cell(c.cell);
        EXPECT_EQ(o[QStringLiteral("type")].toString(), QString::fromLatin1(c.type)) << c.cell;
        EXPECT_EQ(o[QStringLiteral("value")], c.value) << c.cell;
    }
}

TEST_F(XlsxGolden, FormulasCarryCachedValues) {
    struct Case {
        const char* cell;
        const char* formula;
        QJsonValue cached;
        bool array;
    };
    const Case cases[] = {
        {"D7", "=SUM(D5:D6)", 7, false},
        {"E7", "=SUM(E5:E6)", 30.5, false},
        {"F5", "=D5*E5", 31.5, false},
        {"F6", "=D6*E6", 80, false},
        {"A8", "=\"件数:\"&\"3x\"&COUNTIF(D5:D6,\"3\")", QStringLiteral("件数:3x1"), false},
        {"G5", "=NOSUCHFUNCTION(D5)", QJsonValue(), false}, // empty cached result
        {"H5", "=SUM(D5:D6*E5:E6)", 111.5, true},
    };
    for (const auto& c : cases) {
        const QJsonObject o = cell(c.cell);
        EXPECT_EQ(o[QStringLiteral("formula")].toString(), QString::fromUtf8(c.formula)) << c.cell;
        EXPECT_EQ(o[QStringLiteral("cached")], c.cached) << c.cell;
        EXPECT_EQ(o[QStringLiteral("array")].toBool(), c.array) << c.cell;
    }
}

TEST_F(XlsxGolden, FormatsFontsBordersAlignment) {
    EXPECT_EQ(cell("E5")[QStringLiteral("numFmt")].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(cell("C5")[QStringLiteral("numFmt")].toString(), QStringLiteral("@"));
    EXPECT_EQ(cell("E5")[QStringLiteral("align")][QStringLiteral("h")].toString(), QStringLiteral("right"));
    EXPECT_EQ(cell("B5")[QStringLiteral("align")][QStringLiteral("v")].toString(), QStringLiteral("center"));
    EXPECT_TRUE(cell("B5")[QStringLiteral("align")][QStringLiteral("wrap")].toBool());
    const QJsonObject title = cell("A1")[QStringLiteral("font")].toObject();
    EXPECT_EQ(title[QStringLiteral("name")].toString(), QStringLiteral("楷体_GB2312"));
    EXPECT_EQ(title[QStringLiteral("size")].toDouble(), 16);
    EXPECT_TRUE(title[QStringLiteral("bold")].toBool());
    EXPECT_EQ(cell("A1")[QStringLiteral("align")][QStringLiteral("h")].toString(), QStringLiteral("center"));
    const QJsonObject caption = cell("C4")[QStringLiteral("font")].toObject();
    EXPECT_EQ(caption[QStringLiteral("color")].toString(), QStringLiteral("FFFF0000"));
    EXPECT_TRUE(caption[QStringLiteral("italic")].toBool());
    EXPECT_EQ(caption[QStringLiteral("underline")].toString(), QStringLiteral("single"));
    EXPECT_EQ(cell("D6")[QStringLiteral("border")].toArray(),
              QJsonArray({QStringLiteral("thin"), QStringLiteral("thin"), QStringLiteral("thin"),
                          QStringLiteral("thin")}));
    EXPECT_EQ(cell("F6")[QStringLiteral("border")].toArray()[0].toString(), QString());
}

TEST_F(XlsxGolden, MergesWidthsRowsAndPageSetup) {
    EXPECT_EQ(s_sheet[QStringLiteral("merges")].toArray(), QJsonArray({QStringLiteral("A1:E1")}));
    const QJsonObject widths = s_sheet[QStringLiteral("widths")].toObject();
    // the file stores the width with Excel's cell padding (5 pixels of 7)
    EXPECT_NEAR(widths[QStringLiteral("C")].toDouble(), 12 + 5.0 / 7, 0.01);
    EXPECT_NEAR(widths[QStringLiteral("A")].toDouble(), 4 + 5.0 / 7, 0.01);
    const QJsonObject rows = s_sheet[QStringLiteral("rows")].toObject();
    EXPECT_TRUE(rows[QStringLiteral("2")][QStringLiteral("hidden")].toBool());
    EXPECT_EQ(rows[QStringLiteral("1")][QStringLiteral("height")].toDouble(), 41);
    const QJsonObject page = s_sheet[QStringLiteral("page")].toObject();
    EXPECT_EQ(page[QStringLiteral("paperSize")].toInt(), 9);
    EXPECT_EQ(page[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
    EXPECT_NEAR(page[QStringLiteral("left")].toDouble(), 20 / 0.35 / 72, 0.001);
    EXPECT_NEAR(page[QStringLiteral("top")].toDouble(), 10 / 0.35 / 72, 0.001);
    EXPECT_TRUE(page[QStringLiteral("centerH")].toBool());
    EXPECT_EQ(page[QStringLiteral("footer")].toString().trimmed(), QStringLiteral("&P/&N"));
    EXPECT_EQ(page[QStringLiteral("footerSize")].toInt(), 9);
    EXPECT_EQ(s_doc[QStringLiteral("active")].toString(), QStringLiteral("Sheet1"));
    EXPECT_EQ(s_doc[QStringLiteral("sheets")]
                  .toArray()[1][QStringLiteral("cells")][QStringLiteral("A1")][QStringLiteral("value")]
                  .toString(),
              QStringLiteral("second"));
}

TEST(XlsxOutput, ShowSavesUnderAReadableNameAndCallsTheOpener) {
    QTemporaryDir dir;
    Workbook book;
    book.worksheets(1).range("A1").setValue(1.0);
    QString opened;
    book.setOpenFileHook([&](const QString& path) {
        opened = path;
        return true;
    });
    const QDateTime t(QDate(2008, 3, 5), QTime(14, 7, 9));
    const ShowResult r =
        book.show(dir.path(), QStringLiteral("货代进仓列表打印"), QStringLiteral("a/b:c"), t);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.path.endsWith(QStringLiteral("货代进仓列表打印_a_b_c_20080305-140709.xlsx")))
        << r.path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(opened));
    // a second show in the same second does not overwrite the first file
    book.setOpenFileHook({});
    const ShowResult again =
        book.show(dir.path(), QStringLiteral("货代进仓列表打印"), QStringLiteral("a/b:c"), t);
    EXPECT_TRUE(again.saved);
    EXPECT_FALSE(again.opened);
    EXPECT_NE(again.path, r.path);
}

TEST(XlsxOutput, SaveToAMissingFolderFailsWithAnError) {
    Workbook book;
    QString error;
    EXPECT_FALSE(book.saveAs(QStringLiteral("/nonexistent-dir/x/report.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(XlsxOutput, FailedSaveKeepsThePreviousFile) {
    QTemporaryDir dir;
    Workbook book;
    book.worksheets(1).range("A1").setValue(7.0);
    // a name so long that no temporary file can be made beside it
    const QString longName = dir.filePath(QString(250, u'r') + QStringLiteral(".xlsx"));
    writeFile(longName, "previous");
    QString error;
    EXPECT_FALSE(book.saveAs(longName, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(longName), QByteArray("previous"));
    // a folder where the file should go
    const QString folder = dir.filePath(QStringLiteral("report.xlsx"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(book.saveAs(folder, &error));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    // a save that works replaces the previous file
    const QString path = dir.filePath(QStringLiteral("ok.xlsx"));
    writeFile(path, "previous");
    ASSERT_TRUE(book.saveAs(path, &error)) << error.toStdString();
    const QJsonObject doc = readBackXlsx(path, &error);
    ASSERT_FALSE(doc.isEmpty()) << error.toStdString();
    EXPECT_EQ(doc[QStringLiteral("sheets")][0][QStringLiteral("cells")][QStringLiteral("A1")]
                 [QStringLiteral("value")],
              QJsonValue(7));
    // no temporary file is left behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST(XlsxOutput, WhatExcelCannotStoreIsWrittenSoNoRepairIsNeeded) {
    QTemporaryDir dir;
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("A1").setValue(QStringLiteral("a\x01"
                                           "b\x1f"
                                           "c\x0b"
                                           "d\t") +
                            QChar(0xFFFF));
    ws.range("A2").setValue(std::numeric_limits<double>::quiet_NaN());
    ws.range("A3").setFormula(QStringLiteral("=1/0"));
    ws.range("A4").setFormula(QStringLiteral("=Sheet9!A1+1"));
    ws.range("A5").setFormula(QStringLiteral("=DATE(2008,3,5)"));
    ws.range("A6").setValue(QStringLiteral("'00123"));
    ws.range("A7").setValue(QStringLiteral("=(1"));
    ws.range("A8").setFormula(QStringLiteral("=\"x\x02\"&LEN(\"x\x02\")"));
    // a merge that only partly lies in the shifted columns ends up overlapping a moved one
    ws.range("D5", "D6").merge();
    ws.range("D7", "F7").merge();
    ws.range("D5", "E5").insert(xl::ShiftDown);
    const QString path = dir.filePath(QStringLiteral("safe.xlsx"));
    QString error;
    ASSERT_TRUE(book.saveAs(path, &error)) << error.toStdString();
    const QJsonObject doc = readBackXlsx(path, &error);
    ASSERT_FALSE(doc.isEmpty()) << error.toStdString();
    const QJsonObject sheet = doc[QStringLiteral("sheets")][0].toObject();
    const QJsonObject cells = sheet[QStringLiteral("cells")].toObject();
    auto cell = [&](const char* a) { return cells[QString::fromLatin1(a)].toObject(); };
    EXPECT_EQ(cell("A1")[QStringLiteral("value")].toString(), QStringLiteral("abcd\t"));
    EXPECT_EQ(cell("A2")[QStringLiteral("cached")].toString(), QStringLiteral("#NUM!"));
    EXPECT_EQ(cell("A3")[QStringLiteral("cached")].toString(), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(cell("A4")[QStringLiteral("formula")].toString(), QStringLiteral("=#REF!+1"));
    EXPECT_EQ(cell("A5")[QStringLiteral("numFmt")].toString(), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(cell("A5")[QStringLiteral("cached")].toString(), QStringLiteral("2008-03-05T00:00:00"));
    EXPECT_EQ(cell("A6")[QStringLiteral("value")].toString(), QStringLiteral("00123"));
    EXPECT_EQ(cell("A7")[QStringLiteral("value")].toString(), QStringLiteral("=(1"));
    EXPECT_EQ(cell("A8")[QStringLiteral("formula")].toString(), QStringLiteral("=\"x\"&LEN(\"x\")"));
    EXPECT_EQ(cell("A8")[QStringLiteral("cached")].toString(), QStringLiteral("x2"));
    EXPECT_EQ(sheet[QStringLiteral("merges")].toArray(), QJsonArray({QStringLiteral("D6:D7")}));
}

} // namespace
