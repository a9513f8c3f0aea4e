#pragma once

#include <QJsonObject>
#include <QString>

/** Reads a written .xlsx back through openpyxl (tests/workbook/dump_xlsx.py); empty when python fails. */
QJsonObject readBackXlsx(const QString& path, QString* error);

/** The python interpreter that has openpyxl, or empty when there is none. */
QString pythonWithOpenpyxl();

/** The LibreOffice program, or empty when it is not installed. */
QString libreOfficeProgram();

/**
 * Removes the cached values of every formula of an .xlsx file, lets LibreOffice open it (so it
 * computes each formula itself) and save it again in workDir; returns the saved file, or empty
 * with error set.
 */
QString recalculateWithLibreOffice(const QString& path, const QString& workDir, QString* error);
