#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace qadrex {

/** What a cell holds. Dates are numbers with a date number format, as in Excel. */
enum class CellKind : std::uint8_t { Empty, Text, Number, Bool, Formula };

/** One stored cell: its value or formula text, and the index of its shared style. */
struct Cell {
    QString text; // text value, or the formula with its leading "="
    double number = 0;
    std::uint32_t style = 0;
    CellKind kind = CellKind::Empty;
    bool arrayFormula = false;

    bool isBlank() const { return kind == CellKind::Empty && style == 0; }
    void clearContents() {
        text = QString();
        number = 0;
        kind = CellKind::Empty;
        arrayFormula = false;
    }
};

/** One worksheet row: its cells from column 1 up to the last one stored, and its height. */
struct Row {
    std::vector<Cell> cells;
    double height = -1; // points; -1 default, 0 hidden
};

/** Page setup of a worksheet as the automation interface sets it. */
struct PageSetup {
    int paperSize = 0;      // the driver's paper code, passed through; 0 leaves the default
    int orientation = 0;    // 1 portrait, 2 landscape, 0 default
    double leftMargin = -1; // points; -1 leaves the default
    double rightMargin = -1;
    double topMargin = -1;
    double bottomMargin = -1;
    bool centerHorizontally = false;
    QString centerHeader;
    QString centerFooter; // e.g. "&09 &p/&n"
};

} // namespace qadrex
