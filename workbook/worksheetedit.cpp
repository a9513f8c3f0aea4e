// Structural edits of a worksheet: merges, insert, delete, copy, cut and AutoFill, with the
// reference updates Excel makes to every formula that points at moved cells.
#include "formulatokens.h"
#include "workbook.h"
#include "workbookerror.h"
#include "worksheet.h"

#include <algorithm>
#include <optional>

namespace qadrex {

namespace {

quint64 cellKey(int row, int col) {
    return (quint64(row) << 16) | quint64(col);
}

} // namespace

const CellRect* Worksheet::mergeAt(int row, int col) const {
    if (m_merges.empty())
        return nullptr;
    if (!m_mergeIndexValid) {
        m_mergeIndex.clear();
        for (std::size_t i = 0; i < m_merges.size(); ++i) {
            const CellRect& m = m_merges[i];
            for (int r = m.top; r <= m.bottom; ++r)
                for (int c = m.left; c <= m.right; ++c)
                    m_mergeIndex[cellKey(r, c)] = int(i);
        }
        m_mergeIndexValid = true;
    }
    const auto it = m_mergeIndex.find(cellKey(row, col));
    return it == m_mergeIndex.end() ? nullptr : &m_merges[std::size_t(it->second)];
}

void Worksheet::dropMergesInside(const CellRect& rect) {
    const auto before = m_merges.size();
    std::erase_if(m_merges, [&](const CellRect& m) { return rect.contains(m); });
    if (m_merges.size() != before)
        m_mergeIndexValid = false;
}

void Worksheet::removeMergesIntersecting(const CellRect& rect) {
    if (!anyMergeIn(rect))
        return;
    const auto before = m_merges.size();
    std::erase_if(m_merges, [&](const CellRect& m) { return rect.intersects(m); });
    if (m_merges.size() != before)
        m_mergeIndexValid = false;
}

bool Worksheet::anyMergeIn(const CellRect& rect) const {
    if (m_merges.empty())
        return false;
    if (qint64(rect.rows()) * rect.columns() > 4096)
        return std::any_of(m_merges.begin(), m_merges.end(),
                           [&](const CellRect& m) { return m.intersects(rect); });
    // MergeGroupCells and AutoFill work next to thousands of merges: look the cells up instead
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col)
            if (mergeAt(row, col))
                return true;
    return false;
}

void Worksheet::merge(const CellRect& rect, bool keepCoveredValues) {
    if (rect.isSingleCell() || qint64(rect.rows()) * rect.columns() > 1'000'000)
        return;
    CellRect r = rect;
    if (anyMergeIn(r)) {
        // a merge that overlaps merged areas takes them in, as Excel's Merge does
        bool grown = true;
        while (grown) {
            grown = false;
            for (const CellRect& m : m_merges) {
                if (m.intersects(r) && !r.contains(m)) {
                    r = {std::min(r.top, m.top), std::min(r.left, m.left), std::max(r.bottom, m.bottom),
                         std::max(r.right, m.right)};
                    grown = true;
                }
            }
        }
        removeMergesIntersecting(r);
    }
    m_merges.push_back(r);
    if (m_mergeIndexValid)
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                m_mergeIndex[cellKey(row, col)] = int(m_merges.size() - 1);
    // Excel keeps only the upper-left value; when that cell is empty, the first value in reading
    // order moves into it instead
    CellRect stored;
    if (!keepCoveredValues && clipToStored(r, &stored)) {
        const Cell* anchor = cellAt(r.top, r.left);
        bool anchorEmpty = !anchor || anchor->kind == CellKind::Empty;
        std::optional<Cell> moved;
        for (int row = stored.top; row <= stored.bottom; ++row) {
            auto& cells = m_rows[std::size_t(row - 1)].cells;
            const int last = std::min(stored.right, int(cells.size()));
            for (int col = stored.left; col <= last; ++col) {
                if (row == r.top && col == r.left)
                    continue;
                Cell& c = cells[std::size_t(col - 1)];
                if (anchorEmpty && c.kind != CellKind::Empty)
                    moved = c;
                setKind(c, CellKind::Empty);
                c.clearContents();
                if (moved) {
                    // the anchor's row may be this one: write it only once `c` is done with
                    Cell& top = cellRef(r.top, r.left);
                    setKind(top, moved->kind);
                    top.text = moved->text;
                    top.number = moved->number;
                    top.arrayFormula = moved->arrayFormula;
                    moved.reset();
                    anchorEmpty = false;
                }
            }
        }
    }
    touch();
}

void Worksheet::insertShiftDown(const CellRect& rect) {
    const int n = rect.rows();
    const int top = rect.top;
    const bool entireRows = rect.left == 1 && rect.right >= kMaxColumns;
    const QString& me = m_name;
    // references to cells at or below the insertion, within its columns, move down
    m_book->rewriteAllFormulas([&](const Worksheet& owner, int, int, const FormulaRef& ref) {
        RefEdit e;
        const bool targetsMe =
            ref.sheet.isEmpty() ? &owner == this : ref.sheet.compare(me, Qt::CaseInsensitive) == 0;
        const CellRect t = ref.rect();
        // whole columns stay whole columns
        if (!targetsMe || ref.wholeColumns || t.left < rect.left || t.right > rect.right || t.bottom < top)
            return e;
        e.ref = ref;
        bool ok = true;
        auto move = [&](RefPoint& p) {
            if (p.row >= top) {
                p.row += n;
                ok = ok && p.row <= kMaxRows;
            }
        };
        move(e.ref.a);
        if (e.ref.isRange)
            move(e.ref.b);
        e.action = ok ? RefEdit::Action::Replace : RefEdit::Action::Invalid;
        return e;
    });
    if (entireRows) {
        if (std::size_t(top) <= m_rows.size())
            m_rows.insert(m_rows.begin() + (top - 1), std::size_t(n), Row());
    } else {
        for (int row = rowCount(); row >= top; --row) {
            auto& src = m_rows[std::size_t(row - 1)].cells;
            const int last = std::min(rect.right, int(src.size()));
            if (rect.left > last)
                continue;
            for (int col = rect.left; col <= last; ++col) {
                Cell moved = std::move(m_rows[std::size_t(row - 1)].cells[std::size_t(col - 1)]);
                m_rows[std::size_t(row - 1)].cells[std::size_t(col - 1)] = Cell();
                if (moved.isBlank())
                    continue;
                cellRef(row + n, col) = std::move(moved);
            }
        }
    }
    for (CellRect& m : m_merges) {
        if (m.left < rect.left || m.right > rect.right || m.bottom < top)
            continue;
        if (m.top >= top)
            m.top += n;
        m.bottom += n;
    }
    m_mergeIndexValid = false;
    touch();
}

void Worksheet::deleteRows(int first, int last) {
    endCopyMode();
    if (first > last)
        return;
    const int n = last - first + 1;
    const QString& me = m_name;
    m_book->rewriteAllFormulas([&](const Worksheet& owner, int, int, const FormulaRef& ref) {
        RefEdit e;
        const bool targetsMe =
            ref.sheet.isEmpty() ? &owner == this : ref.sheet.compare(me, Qt::CaseInsensitive) == 0;
        const CellRect t = ref.rect();
        if (!targetsMe || ref.wholeColumns || t.bottom < first)
            return e;
        if (t.top >= first && t.bottom <= last) {
            e.action = RefEdit::Action::Invalid;
            return e;
        }
        e.ref = ref;
        // ends in the deleted rows shrink the range to what survives
        const bool aIsTop = ref.a.row <= ref.b.row;
        RefPoint& topP = aIsTop ? e.ref.a : e.ref.b;
        RefPoint& botP = aIsTop ? e.ref.b : e.ref.a;
        if (!e.ref.isRange) {
            e.ref.a.row -= n;
            e.ref.b = e.ref.a;
        } else {
            if (topP.row > last)
                topP.row -= n;
            else if (topP.row >= first)
                topP.row = first;
            if (botP.row > last)
                botP.row -= n;
            else if (botP.row >= first)
                botP.row = first - 1;
        }
        e.action = RefEdit::Action::Replace;
        return e;
    });
    // formulas in the deleted rows go away with them
    for (int row = first; row <= std::min(last, rowCount()); ++row)
        for (Cell& c : m_rows[std::size_t(row - 1)].cells)
            setKind(c, CellKind::Empty);
    if (std::size_t(first) <= m_rows.size())
        m_rows.erase(m_rows.begin() + (first - 1),
                     m_rows.begin() + std::min<std::size_t>(m_rows.size(), std::size_t(last)));
    std::vector<CellRect> kept;
    for (CellRect m : m_merges) {
        if (m.top >= first && m.bottom <= last)
            continue;
        if (m.top > last) {
            m.top -= n;
            m.bottom -= n;
        } else if (m.bottom >= first) {
            const int removed = std::min(m.bottom, last) - std::max(m.top, first) + 1;
            m.bottom -= removed;
            if (m.top > m.bottom || m.isSingleCell())
                continue;
        }
        kept.push_back(m);
    }
    m_merges = std::move(kept);
    m_mergeIndexValid = false;
    if (m_selection.top > rowCount() + 1)
        m_selection = {1, 1, 1, 1};
    touch();
}

CellBlock Worksheet::copyBlock(const CellRect& rect) const {
    CellBlock b;
    b.source = rect;
    CellRect r = rect;
    // copying whole columns or the whole sheet copies what is stored
    if (qint64(rect.rows()) * rect.columns() > 8'000'000) {
        if (!clipToStored(rect, &r))
            r = {rect.top, rect.left, rect.top, rect.left};
        b.source = r;
    }
    b.rows.resize(std::size_t(r.rows()));
    for (int row = r.top; row <= r.bottom; ++row) {
        auto& out = b.rows[std::size_t(row - r.top)];
        out.resize(std::size_t(r.columns()));
        if (row > rowCount())
            continue;
        const auto& cells = m_rows[std::size_t(row - 1)].cells;
        const int last = std::min(r.right, int(cells.size()));
        for (int col = r.left; col <= last; ++col)
            out[std::size_t(col - r.left)] = cells[std::size_t(col - 1)];
    }
    for (const CellRect& m : m_merges)
        if (r.contains(m))
            b.merges.push_back({m.top - r.top, m.left - r.left, m.bottom - r.top, m.right - r.left});
    return b;
}

void Worksheet::pasteBlock(const CellBlock& block, int row, int col, bool shiftFormulas) {
    const int rows = int(block.rows.size());
    const int cols = rows > 0 ? int(block.rows[0].size()) : 0;
    if (rows == 0 || cols == 0)
        return;
    const int bottom = std::min(kMaxRows, row + rows - 1);
    const int right = std::min(kMaxColumns, col + cols - 1);
    removeMergesIntersecting({row, col, bottom, right});
    const int dRow = row - block.source.top;
    const int dCol = col - block.source.left;
    for (int r = row; r <= bottom; ++r) {
        const auto& src = block.rows[std::size_t(r - row)];
        for (int c = col; c <= right; ++c) {
            const Cell& s = src[std::size_t(c - col)];
            if (s.isBlank()) {
                if (cellAt(r, c)) {
                    Cell& d = cellRef(r, c);
                    setKind(d, CellKind::Empty);
                    d = Cell();
                }
                continue;
            }
            Cell& d = cellRef(r, c);
            setKind(d, s.kind);
            d.text = s.kind == CellKind::Formula && shiftFormulas ? shiftFormula(s.text, dRow, dCol) : s.text;
            d.number = s.number;
            d.style = s.style;
            d.arrayFormula = s.arrayFormula;
        }
    }
    for (const CellRect& m : block.merges) {
        const CellRect placed{m.top + row, m.left + col, m.bottom + row, m.right + col};
        if (placed.bottom <= kMaxRows && placed.right <= kMaxColumns) {
            m_merges.push_back(placed);
            m_mergeIndexValid = false;
        }
    }
    touch();
}

void Worksheet::autoFill(const CellRect& source, const CellRect& destination) {
    // xlFillCopy: the source block repeats over the destination; formulas move with each copy.
    // As in Excel the destination holds the source and extends it in one direction only.
    const bool down = destination.left == source.left && destination.right == source.right;
    const bool across = destination.top == source.top && destination.bottom == source.bottom;
    if (!destination.contains(source) || (!down && !across))
        throw WorkbookError(QStringLiteral("AutoFill from %1 cannot fill %2 on %3")
                                .arg(rectAddress(source), rectAddress(destination), m_name));
    const CellBlock block = copyBlock(source);
    const int h = source.rows(), w = source.columns();
    // The copy of source row (or column) k lands at every position p with (p - source start) ≡ k,
    // above and below (left and right) alike, so each pasted line keeps its offset for formulas.
    auto line = [&](int index, bool rowWise) {
        CellBlock part;
        part.source = source;
        if (rowWise) {
            part.rows = {block.rows[std::size_t(index)]};
            part.source.top = source.top + index;
        } else {
            for (const auto& r : block.rows)
                part.rows.push_back({r[std::size_t(index)]});
            part.source.left = source.left + index;
        }
        return part;
    };
    auto modulo = [](int a, int m) { return ((a % m) + m) % m; };
    if (down) {
        for (int row = source.bottom + 1; row <= destination.bottom; row += h) {
            CellBlock part = block;
            const int take = std::min(h, destination.bottom - row + 1);
            part.rows.resize(std::size_t(take));
            std::erase_if(part.merges, [take](const CellRect& m) { return m.bottom >= take; });
            pasteBlock(part, row, source.left, true);
        }
        for (int row = destination.top; row < source.top; ++row)
            pasteBlock(line(modulo(row - source.top, h), true), row, source.left, true);
        return;
    }
    for (int col = source.right + 1; col <= destination.right; col += w) {
        CellBlock part = block;
        const int take = std::min(w, destination.right - col + 1);
        for (auto& r : part.rows)
            r.resize(std::size_t(take));
        std::erase_if(part.merges, [take](const CellRect& m) { return m.right >= take; });
        pasteBlock(part, source.top, col, true);
    }
    for (int col = destination.left; col < source.left; ++col)
        pasteBlock(line(modulo(col - source.left, w), false), source.top, col, true);
}

void Worksheet::cutTo(const CellRect& source, Worksheet& target, int row, int col) {
    endCopyMode();
    CellRect src = source;
    if (qint64(src.rows()) * src.columns() > 8'000'000 && !clipToStored(source, &src))
        return;
    const int dRow = row - src.top, dCol = col - src.left;
    const CellRect dest{row, col, row + src.rows() - 1, col + src.columns() - 1};
    if (dest.bottom > kMaxRows || dest.right > kMaxColumns)
        throw WorkbookError(QStringLiteral("Cut of %1 does not fit at %2 on %3")
                                .arg(rectAddress(src), rectAddress({row, col, row, col}), target.name()));
    const QString& me = m_name;
    const bool sameSheet = &target == this;
    // references into the moved block follow it; moved formulas keep pointing where they pointed
    m_book->rewriteAllFormulas([&](const Worksheet& owner, int r, int c, const FormulaRef& ref) {
        RefEdit e;
        const bool targetsMe =
            ref.sheet.isEmpty() ? &owner == this : ref.sheet.compare(me, Qt::CaseInsensitive) == 0;
        const bool ownerMoves = &owner == this && src.contains(r, c);
        const bool inside = targetsMe && src.contains(ref.rect());
        e.ref = ref;
        if (inside) {
            auto move = [&](RefPoint& p) {
                p.row += dRow;
                p.col += dCol;
            };
            move(e.ref.a);
            move(e.ref.b);
            if (!sameSheet)
                e.ref.sheet = ownerMoves ? QString() : target.name();
            e.action = RefEdit::Action::Replace;
        } else if (ownerMoves && !sameSheet && ref.sheet.isEmpty()) {
            e.ref.sheet = me; // a moved formula still means this sheet's cells
            e.action = RefEdit::Action::Replace;
        }
        return e;
    });
    const CellBlock block = copyBlock(src);
    // the source is left blank, formats included
    for (int r = src.top; r <= std::min(src.bottom, rowCount()); ++r) {
        auto& cells = m_rows[std::size_t(r - 1)].cells;
        for (int c = src.left; c <= std::min(src.right, int(cells.size())); ++c) {
            setKind(cells[std::size_t(c - 1)], CellKind::Empty);
            cells[std::size_t(c - 1)] = Cell();
        }
    }
    dropMergesInside(src);
    CellBlock placed = block;
    placed.source = dest; // no formula shift: references were rewritten above
    target.pasteBlock(placed, row, col, false);
    touch();
}

} // namespace qadrex
