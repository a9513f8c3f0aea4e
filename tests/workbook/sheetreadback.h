#pragma once

// A written workbook read back with python3-openpyxl (dump_xlsx.py), sheet by sheet.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace qadrex::testing {

/** One sheet of a workbook read back: cells by address, merges, rows, widths and page setup. */
struct SheetReadBack {
    QJsonObject cells;
    QStringList merges;
    QJsonObject rows;
    QJsonObject widths;
    QJsonObject page;

    /** The value of a cell (its cached value for a formula), as text; "" when empty. */
    QString text(const QString& address) const;
    /** The formula of a cell without its "=", "" when the cell holds none. */
    QString formula(const QString& address) const;
    /** A cell's entry: type, numFmt, font, border, align, value/formula/cached. */
    QJsonObject cell(const QString& address) const;
    /** A property of a cell's font ("name", "size", "bold", "color", ...) as text. */
    QString font(const QString& address, const char* property) const;
    /** A cell's alignment: "h", "v" or "wrap" as text. */
    QString align(const QString& address, const char* which) const;
    QString numberFormat(const QString& address) const;
    /** Whether the cell has thin borders on its sides. */
    bool framed(const QString& address) const;
    bool hidden(int row) const;
    /** The first row from `from` on whose column A text starts with `start`; 0 when none does. */
    int findRow(const QString& start, int from = 1) const;
};

/** The sheets of a written workbook, read back with python3-openpyxl; empty (test failed) on error. */
QList<SheetReadBack> ReadWorkbook(const QString& path);

} // namespace qadrex::testing
