#pragma once

#include "cell.h"
#include "cellref.h"
#include "style.h"
#include "value.h"

#include <QString>
#include <map>
#include <unordered_map>
#include <vector>

namespace qadrex {

class Range;
class Workbook;

/** A copied block of cells with the merges inside it, as the clipboard holds a copied range. */
struct CellBlock {
    CellRect source;
    std::vector<std::vector<Cell>> rows; // source.rows() x source.columns()
    std::vector<CellRect> merges;        // relative to the block, 0-based
};

/** One worksheet: a sparse grid of cells, widths, heights, merges and page setup. */
class Worksheet {
public:
    Worksheet(Workbook* book, int index, QString name);

    /** The sheet's name ("Sheet1"). */
    const QString& name() const { return m_name; }
    /** The workbook that owns the sheet. */
    Workbook& workbook() const { return *m_book; }
    /** 0-based position in the workbook. */
    int index() const { return m_index; }

    /** Range("a1"), Range("a1:C20"), Range("A:C") or Range("3:5"); a bad address throws WorkbookError. */
    Range range(const QString& address);
    /** Range("a1", "C20"): the rectangle spanned by two cells. */
    Range range(const QString& first, const QString& last);
    /** Range between two cell handles. */
    Range range(const Range& first, const Range& last);
    /** Cells(row, column); outside the sheet throws WorkbookError. */
    Range cells(int row, int column);
    /** Cells(row, "AB"). */
    Range cells(int row, const QString& columnLetters);
    /** Cells without arguments: every cell of the sheet. */
    Range cellsAll();

    /** Activate: makes this the workbook's active sheet. */
    void activate();
    /** Paste of the workbook's copied cells at the selected cell. */
    void paste();
    /** Paste of a TAB / CR LF text block at the selected cell, read as Excel reads pasted text. */
    void pasteText(QStringView text);
    /** PageSetup, for reading and setting. */
    PageSetup& pageSetup() { return m_page; }
    const PageSetup& pageSetup() const { return m_page; }
    /** The selected range (A1 at first). */
    CellRect selection() const { return m_selection; }

    /** MergeGroupCells: merges runs of rows in one column (`columnCode` = 64 + column); with
     * keepCoveredValues the covered cells keep their values (see merge). */
    void mergeGroupCells(const std::vector<int>& groupSizes, int columnCode, int firstRow,
                         bool keepCoveredValues = false);

    // --- model access used by Range, the evaluator and the writer ---

    /** The stored cell or nullptr. */
    const Cell* cellAt(int row, int col) const;
    /** The stored cell, created when missing. */
    Cell& cellRef(int row, int col);
    /** Number of rows stored (the last row that has cells or a height). */
    int rowCount() const { return int(m_rows.size()); }
    /** A stored row (1-based, row <= rowCount()). */
    const Row& rowAt(int row) const { return m_rows[std::size_t(row - 1)]; }
    /** Column widths set so far, column -> width in characters. */
    const std::map<int, double>& columnWidths() const { return m_colWidths; }
    /** Merged ranges. */
    const std::vector<CellRect>& merges() const { return m_merges; }
    /** The rectangle of stored cells, clipped to `rect`; false when nothing is stored there. */
    bool clipToStored(const CellRect& rect, CellRect* out) const;
    /** The value of a cell, formulas evaluated. */
    Value valueAt(int row, int col) const;
    /** The value of a cell as the report reads Value as text. */
    QString valueTextAt(int row, int col) const;

    /** Select. */
    void setSelection(const CellRect& rect) { m_selection = rect; }
    /** Typed input: "=" formula, numbers, dates, or text as typed where the format is "@"; a leading
     * apostrophe makes the rest text; a "=" text Excel would not take as a formula stays text. */
    void setInput(int row, int col, QStringView text);
    /** Value := number. */
    void setNumber(int row, int col, double value);
    /** A text value stored as given, without reading it as typed input. */
    void setText(int row, int col, const QString& text);
    /** Formula or FormulaArray; a text without "=" is read as typed input. A plain formula Excel
     * would not take stays text; such an array formula throws WorkbookError. */
    void setFormula(int row, int col, const QString& formula, bool array);
    /** ClearContents: values and formulas go, formats stay. */
    void clearContents(const CellRect& rect);
    /** Applies a formatting change to every cell of the rectangle. */
    void applyStyle(const CellRect& rect, StyleChange& change);
    /** RowHeight in points; 0 hides the rows. */
    void setRowHeight(const CellRect& rect, double points);
    /** ColumnWidth in characters. */
    void setColumnWidth(const CellRect& rect, double width);
    /** Columns.AutoFit measured over the rectangle's rows. */
    void autoFitColumns(const CellRect& rect);
    /** Merge; the upper-left value stays and the others are cleared, unless keepCoveredValues: then
     * the covered cells keep their values hidden under the merge (as a merge made with the format
     * painter does), so formulas over the cells still see every value. */
    void merge(const CellRect& rect, bool keepCoveredValues = false);
    /** Insert with shift down of blank cells the size of the rectangle. */
    void insertShiftDown(const CellRect& rect);
    /** EntireRow.Delete of rows first..last. */
    void deleteRows(int first, int last);
    /** The cells and merges of a rectangle, as Copy takes them. */
    CellBlock copyBlock(const CellRect& rect) const;
    /** Writes a block at (row, col); formulas move by the offset when `shiftFormulas`. */
    void pasteBlock(const CellBlock& block, int row, int col, bool shiftFormulas);
    /** AutoFill with type copy from the source over the destination that contains it. */
    void autoFill(const CellRect& source, const CellRect& destination);
    /** Moves cells to another place (same or other sheet), references to them follow. */
    void cutTo(const CellRect& source, Worksheet& target, int row, int col);
    /** Count of formula cells, so edits that rewrite references can skip formula-free sheets. */
    int formulaCount() const { return m_formulaCount; }
    /** Rewrites every formula of this sheet with `edit(row, col, formula)`. */
    template <typename F> void rewriteFormulas(F&& edit) {
        if (m_formulaCount == 0)
            return;
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            for (std::size_t c = 0; c < m_rows[r].cells.size(); ++c) {
                Cell& cell = m_rows[r].cells[c];
                if (cell.kind == CellKind::Formula)
                    cell.text = edit(int(r + 1), int(c + 1), cell.text);
            }
    }

private:
    Workbook* m_book;
    int m_index;
    QString m_name;
    std::vector<Row> m_rows;
    std::map<int, double> m_colWidths;
    std::vector<CellRect> m_merges;
    mutable std::unordered_map<quint64, int> m_mergeIndex;
    mutable bool m_mergeIndexValid = false;
    PageSetup m_page;
    CellRect m_selection;
    int m_formulaCount = 0;

    void touch();
    void endCopyMode();
    Row& rowRef(int row);
    void setKind(Cell& cell, CellKind kind);
    void pasteField(Cell& cell, QStringView field, const QString& numberFormat);
    void setNumberFormatOf(Cell& cell, const QString& format);
    QString impliedDateFormat(const QString& formula) const;
    void dropMergesInside(const CellRect& rect);
    void removeMergesIntersecting(const CellRect& rect);
    const CellRect* mergeAt(int row, int col) const;
    bool anyMergeIn(const CellRect& rect) const;
};

/** The width in characters Excel's AutoFit gives a text in a font size (CJK characters count two). */
double textWidthChars(QStringView text, double fontSize, bool bold);

} // namespace qadrex
