#include "worksheet.h"

#include "formulaparser.h"
#include "formulatokens.h"
#include "range.h"
#include "textinput.h"
#include "workbook.h"
#include "workbookerror.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qadrex {

Worksheet::Worksheet(Workbook* book, int index, QString name)
    : m_book(book), m_index(index), m_name(std::move(name)) {}

Range Worksheet::range(const QString& address) {
    CellRect r;
    if (!parseRangeAddress(address, &r))
        throw WorkbookError(QStringLiteral("bad cell address \"%1\" on %2").arg(address, m_name));
    return Range(this, r);
}

Range Worksheet::range(const QString& first, const QString& last) {
    return range(range(first), range(last));
}

Range Worksheet::range(const Range& first, const Range& last) {
    if (!first.isValid() || !last.isValid())
        throw WorkbookError(QStringLiteral("a range needs two cells of %1").arg(m_name));
    const CellRect& a = first.rect();
    const CellRect& b = last.rect();
    return Range(this, {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                        std::max(a.right, b.right)});
}

Range Worksheet::cells(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw WorkbookError(QStringLiteral("bad cell (%1, %2) on %3").arg(row).arg(column).arg(m_name));
    return Range(this, {row, column, row, column});
}

Range Worksheet::cells(int row, const QString& letters) {
    const int column = columnNumber(letters);
    if (column == 0)
        throw WorkbookError(QStringLiteral("bad column \"%1\" on %2").arg(letters, m_name));
    return cells(row, column);
}

Range Worksheet::cellsAll() {
    return Range(this, {1, 1, kMaxRows, kMaxColumns});
}

void Worksheet::activate() {
    m_book->setActive(m_index);
}

void Worksheet::endCopyMode() {
    // like Excel, editing cell contents ends the copy mode that Insert and Paste use
    m_book->setClipboard(nullptr, {});
}

void Worksheet::touch() {
    m_book->invalidateValues();
}

Row& Worksheet::rowRef(int row) {
    if (std::size_t(row) > m_rows.size())
        m_rows.resize(std::size_t(row));
    return m_rows[std::size_t(row - 1)];
}

const Cell* Worksheet::cellAt(int row, int col) const {
    if (row < 1 || std::size_t(row) > m_rows.size())
        return nullptr;
    const auto& cells = m_rows[std::size_t(row - 1)].cells;
    if (col < 1 || std::size_t(col) > cells.size())
        return nullptr;
    return &cells[std::size_t(col - 1)];
}

Cell& Worksheet::cellRef(int row, int col) {
    auto& cells = rowRef(row).cells;
    if (std::size_t(col) > cells.size())
        cells.resize(std::size_t(col));
    return cells[std::size_t(col - 1)];
}

bool Worksheet::clipToStored(const CellRect& rect, CellRect* out) const {
    const int lastRow = std::min(rect.bottom, rowCount());
    if (rect.top > lastRow)
        return false;
    int lastCol = 0;
    for (int r = rect.top; r <= lastRow; ++r)
        lastCol = std::max(lastCol, int(m_rows[std::size_t(r - 1)].cells.size()));
    lastCol = std::min(lastCol, rect.right);
    if (rect.left > lastCol)
        return false;
    *out = {rect.top, rect.left, lastRow, lastCol};
    return true;
}

void Worksheet::setKind(Cell& cell, CellKind kind) {
    if (cell.kind == CellKind::Formula)
        --m_formulaCount;
    if (kind == CellKind::Formula)
        ++m_formulaCount;
    cell.kind = kind;
    if (kind != CellKind::Formula)
        cell.arrayFormula = false;
}

void Worksheet::pasteField(Cell& cell, QStringView field, const QString& numberFormat) {
    if (field.isEmpty()) {
        setKind(cell, CellKind::Empty);
        cell.text = QString();
        return;
    }
    if (numberFormat == u"@") {
        setKind(cell, CellKind::Text);
        cell.text = field.toString();
        return;
    }
    if (field[0] == u'\'') {
        // a leading apostrophe makes the rest text, as typed into Excel
        setKind(cell, CellKind::Text);
        cell.text = field.mid(1).toString();
        return;
    }
    const TypedInput in = readTypedText(field);
    switch (in.kind) {
    case TypedInput::Kind::Empty:
        setKind(cell, CellKind::Empty);
        cell.text = QString();
        break;
    case TypedInput::Kind::Text:
        setKind(cell, CellKind::Text);
        cell.text = field.toString();
        break;
    case TypedInput::Kind::Bool:
    case TypedInput::Kind::Number:
        setKind(cell, in.kind == TypedInput::Kind::Bool ? CellKind::Bool : CellKind::Number);
        cell.number = in.number;
        cell.text = QString();
        // a percent or date typed into a General cell gives the cell that format
        if (!in.numberFormat.isEmpty() && numberFormat.isEmpty())
            setNumberFormatOf(cell, in.numberFormat);
        break;
    case TypedInput::Kind::Formula: {
        const QString text = field.toString();
        // what Excel would not take as a formula (or could not store) stays text
        if (!isValidFormula(text)) {
            setKind(cell, CellKind::Text);
            cell.text = text;
            break;
        }
        setKind(cell, CellKind::Formula);
        cell.text = normalizeFormula(text);
        if (numberFormat.isEmpty())
            setNumberFormatOf(cell, impliedDateFormat(cell.text));
        break;
    }
    }
}

void Worksheet::setNumberFormatOf(Cell& cell, const QString& format) {
    if (format.isEmpty())
        return;
    Style s = m_book->styles().at(cell.style);
    s.numberFormat = format;
    cell.style = m_book->styles().intern(s);
}

QString Worksheet::impliedDateFormat(const QString& formula) const {
    // Excel gives a General cell a date format when its formula returns a date: DATE, TODAY,
    // NOW, a date cell, or a date plus or minus days
    const auto tree = parseFormula(formula);
    std::function<QString(const FormulaNode&)> dateFormatOf = [&](const FormulaNode& n) -> QString {
        switch (n.type) {
        case FormulaNode::Type::Call:
            if (n.text == u"DATE" || n.text == u"TODAY")
                return QStringLiteral("yyyy-mm-dd");
            if (n.text == u"NOW")
                return QStringLiteral("yyyy-mm-dd hh:mm");
            return {};
        case FormulaNode::Type::Ref: {
            if (n.ref.isRange)
                return {};
            const Worksheet* sheet = n.ref.sheet.isEmpty() ? this : m_book->sheetByName(n.ref.sheet);
            const Cell* c = sheet ? sheet->cellAt(n.ref.a.row, n.ref.a.col) : nullptr;
            if (!c)
                return {};
            const QString& f = m_book->styles().at(c->style).numberFormat;
            return isDateFormat(f) ? f : QString();
        }
        case FormulaNode::Type::Binary:
            if (n.text == u"+" || n.text == u"-") {
                const QString left = dateFormatOf(*n.args[0]);
                return left.isEmpty() ? dateFormatOf(*n.args[1]) : left;
            }
            return {};
        default:
            return {};
        }
    };
    return dateFormatOf(*tree);
}

void Worksheet::setInput(int row, int col, QStringView text) {
    endCopyMode();
    Cell& cell = cellRef(row, col);
    pasteField(cell, text, m_book->styles().at(cell.style).numberFormat);
    touch();
}

void Worksheet::setNumber(int row, int col, double value) {
    endCopyMode();
    Cell& cell = cellRef(row, col);
    setKind(cell, CellKind::Number);
    cell.number = value;
    cell.text = QString();
    touch();
}

void Worksheet::setText(int row, int col, const QString& text) {
    endCopyMode();
    Cell& cell = cellRef(row, col);
    setKind(cell, text.isEmpty() ? CellKind::Empty : CellKind::Text);
    cell.text = text;
    touch();
}

void Worksheet::setFormula(int row, int col, const QString& formula, bool array) {
    endCopyMode();
    QString f = formula.trimmed();
    if (f.startsWith(u'{') && f.endsWith(u'}'))
        f = f.mid(1, f.size() - 2);
    if (!f.startsWith(u'=')) {
        if (!array) {
            setInput(row, col, f);
            return;
        }
        f.prepend(u'=');
    }
    if (!isValidFormula(f)) {
        // Excel refuses such an array formula; a plain one stays text as it would when typed
        if (array)
            throw WorkbookError(
                QStringLiteral("FormulaArray: \"%1\" is not a formula Excel takes").arg(f.left(200)));
        setText(row, col, f);
        return;
    }
    Cell& cell = cellRef(row, col);
    setKind(cell, CellKind::Formula);
    cell.text = normalizeFormula(f);
    cell.arrayFormula = array;
    if (m_book->styles().at(cell.style).numberFormat.isEmpty())
        setNumberFormatOf(cell, impliedDateFormat(cell.text));
    touch();
}

void Worksheet::paste() {
    const auto clip = m_book->clipboard();
    if (!clip)
        return;
    const CellBlock block = clip->first->copyBlock(clip->second);
    pasteBlock(block, m_selection.top, m_selection.left, true);
}

void Worksheet::pasteText(QStringView text) {
    endCopyMode();
    const int top = m_selection.top, left = m_selection.left;
    const StylePool& styles = m_book->styles();
    int row = top;
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString quoted;
    while (i < n) {
        int col = left;
        if (row <= kMaxRows) {
            // size the row once: growing it field by field would copy cells and waste capacity
            qsizetype k = i;
            int fields = 1;
            while (k < n && text[k] != u'\r' && text[k] != u'\n') {
                if (text[k] == u'\t')
                    ++fields;
                ++k;
            }
            auto& cells = rowRef(row).cells;
            const auto want = std::size_t(std::min(kMaxColumns, left + fields - 1));
            if (cells.capacity() < want)
                cells.reserve(want);
        }
        // one row: fields split at TAB, ended by CR LF, a lone CR or LF
        while (true) {
            qsizetype j = i;
            QStringView field;
            if (j < n && text[j] == u'"') {
                // a field in quotes may hold TABs and line breaks; "" stands for one quote
                quoted.clear();
                qsizetype k = j + 1;
                bool closed = false;
                while (k < n) {
                    if (text[k] == u'"') {
                        if (k + 1 < n && text[k + 1] == u'"') {
                            quoted += u'"';
                            k += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    quoted += text[k++];
                }
                const qsizetype after = k + 1;
                if (closed &&
                    (after >= n || text[after] == u'\t' || text[after] == u'\r' || text[after] == u'\n')) {
                    field = quoted;
                    j = after;
                } else {
                    while (j < n && text[j] != u'\t' && text[j] != u'\r' && text[j] != u'\n')
                        ++j;
                    field = text.mid(i, j - i);
                }
            } else {
                while (j < n) {
                    const char16_t c = text[j].unicode();
                    if (c == u'\t' || c == u'\r' || c == u'\n')
                        break;
                    ++j;
                }
                field = text.mid(i, j - i);
            }
            if (col <= kMaxColumns && row <= kMaxRows) {
                if (field.isEmpty()) {
                    Cell* existing = const_cast<Cell*>(cellAt(row, col));
                    if (existing) {
                        setKind(*existing, CellKind::Empty);
                        existing->text = QString();
                    }
                } else {
                    Cell& cell = cellRef(row, col);
                    pasteField(cell, field, styles.at(cell.style).numberFormat);
                }
            }
            ++col;
            i = j;
            if (i >= n)
                break;
            if (text[i] == u'\t') {
                ++i;
                continue;
            }
            // line end: CR LF, CR or LF
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                i += 2;
            else
                ++i;
            break;
        }
        ++row;
    }
    touch();
}

void Worksheet::clearContents(const CellRect& rect) {
    endCopyMode();
    CellRect r;
    if (!clipToStored(rect, &r))
        return;
    for (int row = r.top; row <= r.bottom; ++row) {
        auto& cells = m_rows[std::size_t(row - 1)].cells;
        const int last = std::min(r.right, int(cells.size()));
        for (int col = r.left; col <= last; ++col) {
            Cell& c = cells[std::size_t(col - 1)];
            setKind(c, CellKind::Empty);
            c.clearContents();
        }
    }
    touch();
}

void Worksheet::applyStyle(const CellRect& rect, StyleChange& change) {
    // Formatting a huge area (whole columns, all cells) touches the stored cells only; a normal
    // range creates its cells so that formats set before a paste apply to the pasted values.
    const qint64 area = qint64(rect.rows()) * rect.columns();
    CellRect r = rect;
    if (area > 8'000'000) {
        if (!clipToStored(rect, &r))
            return;
        for (int row = r.top; row <= r.bottom; ++row) {
            auto& cells = m_rows[std::size_t(row - 1)].cells;
            const int last = std::min(r.right, int(cells.size()));
            for (int col = r.left; col <= last; ++col)
                cells[std::size_t(col - 1)].style = change.apply(cells[std::size_t(col - 1)].style);
        }
        return;
    }
    for (int row = r.top; row <= r.bottom; ++row) {
        auto& cells = rowRef(row).cells;
        if (cells.size() < std::size_t(r.right))
            cells.resize(std::size_t(r.right));
        for (int col = r.left; col <= r.right; ++col)
            cells[std::size_t(col - 1)].style = change.apply(cells[std::size_t(col - 1)].style);
    }
    touch();
}

void Worksheet::setRowHeight(const CellRect& rect, double points) {
    const int last = rect.bottom >= kMaxRows ? std::max(rowCount(), rect.top) : rect.bottom;
    for (int row = rect.top; row <= last; ++row)
        rowRef(row).height = std::clamp(points, 0.0, 409.0);
}

void Worksheet::setColumnWidth(const CellRect& rect, double width) {
    const int last = std::min(rect.right, rect.left + 1000);
    for (int col = rect.left; col <= last; ++col)
        m_colWidths[col] = std::clamp(width, 0.0, 255.0);
}

Value Worksheet::valueAt(int row, int col) const {
    const Cell* c = cellAt(row, col);
    if (!c)
        return {};
    switch (c->kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Text:
        return Value::str(c->text);
    case CellKind::Number:
        // no spreadsheet holds a NaN or an infinity; such a value reads as Excel's #NUM!
        return std::isfinite(c->number) ? Value::num(c->number) : Value::error(QStringLiteral("#NUM!"));
    case CellKind::Bool:
        return Value::boolean(c->number != 0);
    case CellKind::Formula:
        return m_book->formulaValue(*this, row, col, *c);
    }
    return {};
}

QString Worksheet::valueTextAt(int row, int col) const {
    Value v = valueAt(row, col);
    if (v.kind == Value::Kind::Array)
        v = v.rows > 0 && v.cols > 0 ? v.at(0, 0) : Value();
    switch (v.kind) {
    case Value::Kind::Empty:
    case Value::Kind::Unsupported:
    case Value::Kind::Array:
        return {};
    case Value::Kind::Text:
    case Value::Kind::Error:
        return v.text;
    case Value::Kind::Bool:
        return v.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Number: {
        const Cell* c = cellAt(row, col);
        if (c && isDateFormat(m_book->styles().at(c->style).numberFormat))
            return dateSerialText(v.number);
        return numberText(v.number);
    }
    }
    return {};
}

void Worksheet::mergeGroupCells(const std::vector<int>& groupSizes, int columnCode, int firstRow,
                                bool keepCoveredValues) {
    const int col = columnCode - 64;
    if (col < 1 || col > kMaxColumns)
        return;
    int row = firstRow;
    for (int size : groupSizes) {
        if (size > 1 && row >= 1 && row + size - 1 <= kMaxRows)
            merge({row, col, row + size - 1, col}, keepCoveredValues);
        row += std::max(size, 0);
    }
}

} // namespace qadrex
