#pragma once

#include <QJsonObject>
#include <QString>

/** Reads a written .xlsx back through openpyxl (tests/workbook/dump_xlsx.py); empty when python fails. */
QJsonObject readBackXlsx(const QString& path, QString* error);

/** The python interpreter that has openpyxl, or empty when there is none. */
QString pythonWithOpenpyxl();
