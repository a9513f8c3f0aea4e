#include "xlsxreadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

QString pythonWithOpenpyxl() {
    // Debian's python3-openpyxl belongs to the system interpreter, which may not be first on PATH
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

QJsonObject readBackXlsx(const QString& path, QString* error) {
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty()) {
        *error = QStringLiteral("python3 with openpyxl not found");
        return {};
    }
    const QString script = QStringLiteral(QADREX_WORKBOOK_TEST_DIR "/dump_xlsx.py");
    QProcess p;
    p.start(python, {script, path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = pe.errorString();
        return {};
    }
    return doc.object();
}

QString libreOfficeProgram() {
    QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return office;
}

QString recalculateWithLibreOffice(const QString& path, const QString& workDir, QString* error) {
    const QString python = pythonWithOpenpyxl();
    const QString office = libreOfficeProgram();
    if (python.isEmpty() || office.isEmpty()) {
        *error = QStringLiteral("python3 with openpyxl or LibreOffice not found");
        return {};
    }
    const QDir dir(workDir);
    QDir().mkpath(workDir);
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
    if (!strip.waitForFinished(60000) || strip.exitCode() != 0) {
        *error = QString::fromUtf8(strip.readAllStandardError());
        return {};
    }
    QProcess lo;
    lo.setWorkingDirectory(workDir);
    lo.start(office,
             {QStringLiteral("--headless"), QStringLiteral("--norestore"),
              QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
              QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
              QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), stripped});
    if (!lo.waitForFinished(300000)) {
        *error = QStringLiteral("LibreOffice did not finish");
        return {};
    }
    const QString converted = dir.filePath(QStringLiteral("out/stripped.xlsx"));
    if (!QFile::exists(converted)) {
        *error = QString::fromUtf8(lo.readAllStandardError());
        return {};
    }
    return converted;
}
