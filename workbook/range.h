#pragma once

#include "cellref.h"
#include "style.h"
#include "value.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace qadrex {

class Worksheet;
class Font;
class Borders;

/** A rectangle of cells on one worksheet with the operations of Excel's Range object. */
class Range {
public:
    Range() = default;
    Range(Worksheet* sheet, const CellRect& rect) : m_sheet(sheet), m_rect(rect) {}

    /** False for a default-constructed handle (bad addresses throw WorkbookError instead). */
    bool isValid() const { return m_sheet != nullptr; }
    Worksheet& worksheet() const { return *m_sheet; }
    const CellRect& rect() const { return m_rect; }
    /** "A1" or "A1:C20". */
    QString address() const { return rectAddress(m_rect); }
    int row() const { return m_rect.top; }
    int column() const { return m_rect.left; }

    /** EntireRow: the rows of this range across all columns. */
    Range entireRow() const;

    void select() const;
    /** Copy: puts the range on the workbook's clipboard. */
    void copy() const;
    /** Copy(destination): copies cells, formats, merges; formulas move relative to the destination. */
    void copy(const Range& destination) const;
    /** Cut(destination): moves the cells; references to them follow. */
    void cut(const Range& destination) const;
    /** Insert(shift): with copied cells on the clipboard inserts them, else blank cells (-4121). */
    void insert(int shift = xl::ShiftDown) const;
    void clearContents() const;
    /** EntireRow.Delete. */
    void deleteEntireRows() const;
    /** Merge: the upper-left value stays, the others are cleared. */
    void merge() const;
    /** AutoFill(destination, type): type 1 copies, formulas' relative references follow; a
     * destination that does not extend the source in one direction throws WorkbookError. */
    void autoFill(const Range& destination, int type = xl::FillCopy) const;
    /** Columns.AutoFit over this range's rows. */
    void autoFitColumns() const;

    void setNumberFormat(const QString& format) const;
    void setHorizontalAlignment(int xlConstant) const;
    void setVerticalAlignment(int xlConstant) const;
    void setWrapText(bool on) const;
    void setRowHeight(double points) const;
    void setColumnWidth(double width) const;
    /** FormulaArray: an array formula in the range. */
    void setFormulaArray(const QString& formula) const;
    /** Value := text, read as typed (numbers, "=" formulas, dates; "@" cells keep text). */
    void setValue(const QString& text) const;
    void setValue(double number) const;
    /** Formula := text. */
    void setFormula(const QString& formula) const;

    /** Value of the upper-left cell, formulas evaluated. */
    Value value() const;
    /** Value read as text: "" for empty and for formulas the engine cannot evaluate. */
    QString valueText() const;

    /** Range.Font. */
    Font font() const;
    /** Range.Borders. */
    Borders borders() const;

    void changeStyle(std::function<void(Style&)> change) const;

private:
    Worksheet* m_sheet = nullptr;
    CellRect m_rect;
};

/** Range.Font: each setter changes one property of every cell of the range. */
class Font {
public:
    explicit Font(const Range& range);
    void setName(const QString& name);
    void setSize(double size);
    /** Colour as 0x00BBGGRR. */
    void setColor(std::uint32_t bgr);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);

private:
    Range m_range;
};

/** Range.Borders: all edges of every cell of the range. */
class Borders {
public:
    explicit Borders(const Range& range);
    /** LineStyle: 1 continuous, -4142 none, -4115 dash, -4118 dot, -4119 double. */
    void setLineStyle(int xlLineStyle);
    /** Weight: 1 hairline, 2 thin, -4138 medium, 4 thick. */
    void setWeight(int xlWeight);

private:
    Range m_range;
};

} // namespace qadrex
