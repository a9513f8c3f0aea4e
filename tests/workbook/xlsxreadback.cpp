#include "xlsxreadback.h"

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
