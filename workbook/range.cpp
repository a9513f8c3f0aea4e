#include "range.h"

#include "workbook.h"
#include "workbookerror.h"
#include "worksheet.h"

namespace qadrex {

Font::Font(const Range& range) : m_range(range) {}

void Font::setName(const QString& name) {
    m_range.changeStyle([&](Style& s) { s.fontName = name; });
}
void Font::setSize(double size) {
    m_range.changeStyle([&](Style& s) { s.fontSize = size; });
}
void Font::setColor(std::uint32_t bgr) {
    m_range.changeStyle([&](Style& s) { s.color = bgr & 0xFFFFFFu; });
}
void Font::setBold(bool on) {
    m_range.changeStyle([&](Style& s) { s.bold = on; });
}
void Font::setItalic(bool on) {
    m_range.changeStyle([&](Style& s) { s.italic = on; });
}
void Font::setUnderline(bool on) {
    m_range.changeStyle([&](Style& s) { s.underline = on; });
}

Borders::Borders(const Range& range) : m_range(range) {}

namespace {

// Writing values cell by cell into a whole sheet would create a billion cells; such a range
// (more than four million cells) is left unchanged.
template <typename F> void forEachCell(const CellRect& r, F&& f) {
    if (qint64(r.rows()) * r.columns() > 4'000'000)
        return;
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col)
            f(row, col);
}

} // namespace

Font Range::font() const {
    return Font(*this);
}

Borders Range::borders() const {
    return Borders(*this);
}

void Borders::setLineStyle(int xlLineStyle) {
    m_range.changeStyle([&](Style& s) { s.borderStyle = xlLineStyle == xl::LineNone ? 0 : xlLineStyle; });
}
void Borders::setWeight(int xlWeight) {
    m_range.changeStyle([&](Style& s) {
        s.borderWeight = xlWeight;
        // setting a weight draws a continuous line where there was none, as in Excel
        if (s.borderStyle == 0)
            s.borderStyle = xl::Continuous;
    });
}

void Range::changeStyle(std::function<void(Style&)> change) const {
    if (!m_sheet)
        return;
    StyleChange c(m_sheet->workbook().styles(), std::move(change));
    m_sheet->applyStyle(m_rect, c);
}

Range Range::entireRow() const {
    return Range(m_sheet, {m_rect.top, 1, m_rect.bottom, kMaxColumns});
}

void Range::select() const {
    if (m_sheet)
        m_sheet->setSelection(m_rect);
}

void Range::copy() const {
    if (m_sheet)
        m_sheet->workbook().setClipboard(m_sheet, m_rect);
}

void Range::copy(const Range& destination) const {
    if (!m_sheet)
        return;
    if (!destination.isValid())
        throw WorkbookError(QStringLiteral("Copy of %1 has no destination").arg(address()));
    const CellBlock block = m_sheet->copyBlock(m_rect);
    destination.worksheet().pasteBlock(block, destination.row(), destination.column(), true);
}

void Range::cut(const Range& destination) const {
    if (!m_sheet)
        return;
    if (!destination.isValid())
        throw WorkbookError(QStringLiteral("Cut of %1 has no destination").arg(address()));
    m_sheet->cutTo(m_rect, destination.worksheet(), destination.row(), destination.column());
}

void Range::insert(int shift) const {
    if (!m_sheet)
        return;
    if (shift != xl::ShiftDown)
        throw WorkbookError(QStringLiteral("Insert of %1 can only shift cells down").arg(address()));
    const auto clip = m_sheet->workbook().clipboard();
    if (!clip) {
        m_sheet->insertShiftDown(m_rect);
        return;
    }
    // Insert with copied cells on the clipboard: make room of the copied size, then paste
    const CellBlock block = clip->first->copyBlock(clip->second);
    const int rows = int(block.rows.size());
    const int cols = rows > 0 ? int(block.rows[0].size()) : 0;
    if (rows == 0 || cols == 0)
        return;
    const bool entire = m_rect.left == 1 && m_rect.right >= kMaxColumns;
    m_sheet->insertShiftDown({m_rect.top, m_rect.left, m_rect.top + rows - 1,
                              entire ? kMaxColumns : std::min(kMaxColumns, m_rect.left + cols - 1)});
    m_sheet->pasteBlock(block, m_rect.top, m_rect.left, true);
}

void Range::clearContents() const {
    if (m_sheet)
        m_sheet->clearContents(m_rect);
}

void Range::deleteEntireRows() const {
    if (m_sheet)
        m_sheet->deleteRows(m_rect.top, m_rect.bottom);
}

void Range::merge() const {
    if (m_sheet)
        m_sheet->merge(m_rect);
}

void Range::autoFill(const Range& destination, int type) const {
    if (!m_sheet)
        return;
    if (type != xl::FillCopy)
        throw WorkbookError(QStringLiteral("AutoFill of %1 only copies (type 1)").arg(address()));
    if (!destination.isValid() || &destination.worksheet() != m_sheet)
        throw WorkbookError(
            QStringLiteral("AutoFill of %1 needs a destination on its own sheet").arg(address()));
    m_sheet->autoFill(m_rect, destination.rect());
}

void Range::autoFitColumns() const {
    if (m_sheet)
        m_sheet->autoFitColumns(m_rect);
}

void Range::setNumberFormat(const QString& format) const {
    const QString f = format.compare(u"General", Qt::CaseInsensitive) == 0 ? QString() : format;
    changeStyle([&](Style& s) { s.numberFormat = f; });
}

void Range::setHorizontalAlignment(int xlConstant) const {
    changeStyle([&](Style& s) { s.hAlign = xlConstant == xl::HAlignGeneral ? 0 : xlConstant; });
}

void Range::setVerticalAlignment(int xlConstant) const {
    changeStyle([&](Style& s) { s.vAlign = xlConstant == xl::Bottom ? 0 : xlConstant; });
}

void Range::setWrapText(bool on) const {
    changeStyle([&](Style& s) { s.wrap = on; });
}

void Range::setRowHeight(double points) const {
    if (m_sheet)
        m_sheet->setRowHeight(m_rect, points);
}

void Range::setColumnWidth(double width) const {
    if (m_sheet)
        m_sheet->setColumnWidth(m_rect, width);
}

void Range::setFormulaArray(const QString& formula) const {
    if (!m_sheet)
        return;
    // one array formula per cell of the range; reports set it on a single cell
    forEachCell(m_rect, [&](int r, int c) { m_sheet->setFormula(r, c, formula, true); });
}

void Range::setValue(const QString& text) const {
    if (!m_sheet)
        return;
    forEachCell(m_rect, [&](int r, int c) { m_sheet->setInput(r, c, text); });
}

void Range::setValue(double number) const {
    if (!m_sheet)
        return;
    forEachCell(m_rect, [&](int r, int c) { m_sheet->setNumber(r, c, number); });
}

void Range::setFormula(const QString& formula) const {
    if (!m_sheet)
        return;
    forEachCell(m_rect, [&](int r, int c) {
        m_sheet->setFormula(r, c, shiftFormula(formula, r - m_rect.top, c - m_rect.left), false);
    });
}

Value Range::value() const {
    return m_sheet ? m_sheet->valueAt(m_rect.top, m_rect.left) : Value();
}

QString Range::valueText() const {
    return m_sheet ? m_sheet->valueTextAt(m_rect.top, m_rect.left) : QString();
}

} // namespace qadrex
