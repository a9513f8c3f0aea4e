#pragma once

#include <QString>
#include <QStringView>

namespace qadrex {

/** Largest row number of a worksheet (1-based). */
constexpr int kMaxRows = 1048576;
/** Largest column number of a worksheet (1-based). */
constexpr int kMaxColumns = 16384;

/** A rectangle of cells, 1-based and inclusive on both ends. */
struct CellRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
    bool contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
    bool contains(const CellRect& o) const {
        return o.top >= top && o.bottom <= bottom && o.left >= left && o.right <= right;
    }
    bool intersects(const CellRect& o) const {
        return o.top <= bottom && o.bottom >= top && o.left <= right && o.right >= left;
    }
    bool isSingleCell() const { return top == bottom && left == right; }
    bool operator==(const CellRect&) const = default;
};

/** Column letters of a 1-based column number: 1 -> "A", 27 -> "AA"; empty when out of range. */
QString columnLetters(int column);

/** 1-based column number of letters such as "ab" (case-insensitive); 0 when they are not letters. */
int columnNumber(QStringView letters);

/** Parses "B7" or "$B$7" into row and column; false when the text is not one cell address. */
bool parseCellAddress(QStringView text, int* row, int* col);

/** Parses "A1", "A1:C20", "C20:a1", whole columns "A:C" or whole rows "3:5" into a normalised
 * rectangle; false when malformed. */
bool parseRangeAddress(QStringView text, CellRect* rect);

/** The address "A1" or "A1:C20" of a rectangle. */
QString rectAddress(const CellRect& rect);

} // namespace qadrex
