#include "qstringprint.h"
#include "workbook.h"
#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

// Opens the engine's workbook in LibreOffice with the cached results removed, so LibreOffice has
// to compute every formula itself, and compares its values with the engine's.
TEST(LibreOffice, ComputesTheSameValuesAsTheEngine) {
    QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";

    QTemporaryDir dir;
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("a1").select();
    ws.pasteText(QStringLiteral("k\tn\tw\r\nA\t1\t2.5\r\nB\t2\t3\r\nA\t3\t4.25\r\n"));
    const QStringList formulas = {QStringLiteral("=SUM(B2:B4)"),
                                  QStringLiteral("=AVERAGE(C2:C4)"),
                                  QStringLiteral("=COUNTIF(A2:A4,\"A\")"),
                                  QStringLiteral("=SUMIF(A2:A4,\"A\",C2:C4)"),
                                  QStringLiteral("=ROUND(C4*1.5,1)"),
                                  QStringLiteral("=IF(B2>1,\"big\",\"small\")"),
                                  QStringLiteral("=LEFT(A2&\"xyz\",2)&LEN(\"abcd\")"),
                                  QStringLiteral("=SUMPRODUCT(B2:B4,C2:C4)"),
                                  QStringLiteral("=MAX(C2:C4)-MIN(B2:B4)"),
                                  QStringLiteral("=\"n:\"&COUNTA(A2:A4)")};
    for (int i = 0; i < formulas.size(); ++i)
        ws.cells(6 + i, 1).setFormula(formulas[i]);
    ws.range("B6").setFormulaArray(QStringLiteral("=SUM((A2:A4=\"A\")*B2:B4)"));
    const QString path = dir.filePath(QStringLiteral("engine.xlsx"));
    ASSERT_TRUE(book.saveAs(path));

    const QString stripped = dir.filePath(QStringLiteral("stripped.xlsx"));
    QProcess strip;
    strip.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import re, sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename.startswith('xl/worksheets/'):
            text = data.decode('utf-8')
            text = re.sub(r'(<f[^>]*>[^<]*</f>)<v>[^<]*</v>', r'\1', text)
            data = text.encode('utf-8')
        zout.writestr(item, data)
)"),
                         path, stripped});
    ASSERT_TRUE(strip.waitForFinished(60000) && strip.exitCode() == 0);

    QProcess lo;
    lo.setWorkingDirectory(dir.path());
    lo.start(office,
             {QStringLiteral("--headless"), QStringLiteral("--norestore"),
              QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
              QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
              QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), stripped});
    ASSERT_TRUE(lo.waitForFinished(300000)) << "LibreOffice did not finish";
    const QString converted = dir.filePath(QStringLiteral("out/stripped.xlsx"));
    ASSERT_TRUE(QFile::exists(converted)) << lo.readAllStandardError().toStdString();

    QString error;
    const QJsonObject doc = readBackXlsx(converted, &error);
    ASSERT_FALSE(doc.isEmpty()) << error.toStdString();
    const QJsonObject cells = doc[QStringLiteral("sheets")].toArray()[0][QStringLiteral("cells")].toObject();
    auto loText = [&](const QString& address) {
        const QJsonValue v = cells[address][QStringLiteral("cached")];
        if (v.isDouble())
            return numberText(v.toDouble());
        return v.toString();
    };
    for (int i = 0; i < formulas.size(); ++i) {
        const QString address = QStringLiteral("A%1").arg(6 + i);
        EXPECT_EQ(loText(address), ws.range(address).valueText()) << formulas[i].toStdString();
    }
    EXPECT_EQ(loText(QStringLiteral("B6")), ws.range("B6").valueText());
}

} // namespace
