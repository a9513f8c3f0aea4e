#include "xlsxoutput.h"

#include "textinput.h"
#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <xlsxwriter.h>

namespace qadrex {

namespace {

// UTF-16 to UTF-8 into a reused buffer: the writer converts millions of cells. Characters that
// XML 1.0 cannot carry (control characters other than TAB, LF and CR; U+FFFE, U+FFFF) are left
// out, and a lone surrogate becomes U+FFFD, so that no spreadsheet program has to repair the file.
const char* utf8(QStringView s, std::string& buf) {
    buf.clear();
    const qsizetype n = s.size();
    const char16_t* p = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
                buf.push_back(char(c));
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            buf.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            buf.push_back(char(0xE0 | (c >> 12)));
            buf.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            buf.push_back(char(0xF0 | (c >> 18)));
            buf.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            buf.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        buf.push_back(char(0x80 | (c & 0x3F)));
    }
    return buf.c_str();
}

uint8_t borderOf(int style, int weight) {
    switch (style) {
    case 0:
        return LXW_BORDER_NONE;
    case -4115: // dash
        return weight == -4138 || weight == 4 ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case -4118: // dot
        return LXW_BORDER_DOTTED;
    case -4119: // double
        return LXW_BORDER_DOUBLE;
    case 4: // dash dot
        return weight == -4138 || weight == 4 ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case 5: // dash dot dot
        return weight == -4138 || weight == 4 ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case 13:
        return LXW_BORDER_SLANT_DASH_DOT;
    default: // continuous
        switch (weight) {
        case 1:
            return LXW_BORDER_HAIR;
        case -4138:
            return LXW_BORDER_MEDIUM;
        case 4:
            return LXW_BORDER_THICK;
        default:
            return LXW_BORDER_THIN;
        }
    }
}

uint8_t hAlignOf(int a) {
    switch (a) {
    case -4108:
        return LXW_ALIGN_CENTER;
    case -4131:
        return LXW_ALIGN_LEFT;
    case -4152:
        return LXW_ALIGN_RIGHT;
    case -4130:
        return LXW_ALIGN_JUSTIFY;
    case 5:
        return LXW_ALIGN_FILL;
    case 7:
        return LXW_ALIGN_CENTER_ACROSS;
    case -4117:
        return LXW_ALIGN_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE;
    }
}

uint8_t vAlignOf(int a) {
    switch (a) {
    case -4108:
        return LXW_ALIGN_VERTICAL_CENTER;
    case -4160:
        return LXW_ALIGN_VERTICAL_TOP;
    case -4130:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case -4117:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE;
    }
}

// Header and footer codes written in lower case ("&p/&n") mean the same to Excel.
QString headerFooterCodes(const QString& s) {
    QString out = s;
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (out[i] != u'&')
            continue;
        const QChar c = out[i + 1];
        if (QStringView(u"pndtfaz").contains(c))
            out[i + 1] = c.toUpper();
        ++i;
    }
    return out;
}

class Writer {
public:
    Writer(const Workbook& book, lxw_workbook* wb)
        : m_book(book), m_wb(wb), m_formats(book.styles().size(), nullptr) {}

    lxw_format* format(std::uint32_t index) {
        if (index == 0)
            return nullptr;
        if (m_formats[index])
            return m_formats[index];
        const Style& s = m_book.styles().at(index);
        lxw_format* f = workbook_add_format(m_wb);
        if (!s.fontName.isEmpty())
            format_set_font_name(f, utf8(s.fontName, m_buf));
        if (s.fontSize > 0)
            format_set_font_size(f, s.fontSize);
        if (s.color != 0) {
            const std::uint32_t rgb =
                ((s.color & 0xFF) << 16) | (s.color & 0xFF00) | ((s.color >> 16) & 0xFF);
            format_set_font_color(f, rgb == 0 ? 0x000000 : rgb);
        }
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (!s.numberFormat.isEmpty())
            format_set_num_format(f, utf8(s.numberFormat, m_buf));
        if (const uint8_t h = hAlignOf(s.hAlign))
            format_set_align(f, h);
        if (const uint8_t v = vAlignOf(s.vAlign))
            format_set_align(f, v);
        if (s.wrap)
            format_set_text_wrap(f);
        if (s.borderStyle != 0)
            format_set_border(f, borderOf(s.borderStyle, s.borderWeight));
        m_formats[index] = f;
        return f;
    }

    void sheet(const Worksheet& ws, bool active) {
        lxw_worksheet* out = workbook_add_worksheet(m_wb, utf8(ws.name(), m_buf));
        if (!out) {
            m_failed = true;
            return;
        }
        if (active)
            worksheet_activate(out);
        const CellRect sel = ws.selection();
        worksheet_set_selection(out, lxw_row_t(sel.top - 1), lxw_col_t(sel.left - 1),
                                lxw_row_t(std::min(sel.bottom, kMaxRows) - 1),
                                lxw_col_t(std::min(sel.right, kMaxColumns) - 1));
        for (const auto& [col, width] : ws.columnWidths()) {
            lxw_row_col_options hidden{1, 0, 0};
            worksheet_set_column_opt(out, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr,
                                     width == 0 ? &hidden : nullptr);
        }
        pageSetup(ws.pageSetup(), out);
        std::vector<CellRect> merges = withoutOverlaps(ws.merges());
        std::sort(merges.begin(), merges.end(),
                  [](const CellRect& a, const CellRect& b) { return a.bottom < b.bottom; });
        std::size_t nextMerge = 0;
        // In constant-memory mode a merge must be recorded no later than the row it ends on;
        // with no text and no format it writes no cells of its own.
        auto mergesUpTo = [&](int row) {
            while (nextMerge < merges.size() && merges[nextMerge].bottom <= row) {
                const CellRect& m = merges[nextMerge++];
                worksheet_merge_range(out, lxw_row_t(m.top - 1), lxw_col_t(m.left - 1),
                                      lxw_row_t(m.bottom - 1), lxw_col_t(m.right - 1), "", nullptr);
            }
        };
        for (int r = 1; r <= ws.rowCount(); ++r) {
            mergesUpTo(r);
            const Row& row = ws.rowAt(r);
            const auto lr = lxw_row_t(r - 1);
            if (row.height >= 0) {
                lxw_row_col_options hidden{1, 0, 0};
                worksheet_set_row_opt(out, lr, row.height == 0 ? LXW_DEF_ROW_HEIGHT : row.height, nullptr,
                                      row.height == 0 ? &hidden : nullptr);
            }
            for (std::size_t c = 0; c < row.cells.size(); ++c)
                cell(ws, out, r, int(c + 1), row.cells[c]);
        }
        mergesUpTo(kMaxRows);
    }

private:
    const Workbook& m_book;
    lxw_workbook* m_wb;
    std::vector<lxw_format*> m_formats;
    std::string m_buf;
    std::string m_buf2;

public:
    bool m_failed = false;

private:
    void pageSetup(const PageSetup& p, lxw_worksheet* out) {
        if (p.paperSize > 0 && p.paperSize < 256)
            worksheet_set_paper(out, uint8_t(p.paperSize));
        if (p.orientation == xl::Landscape)
            worksheet_set_landscape(out);
        else if (p.orientation == xl::Portrait)
            worksheet_set_portrait(out);
        auto inches = [](double points) { return points < 0 ? -1.0 : points / 72.0; };
        worksheet_set_margins(out, inches(p.leftMargin), inches(p.rightMargin), inches(p.topMargin),
                              inches(p.bottomMargin));
        if (p.centerHorizontally)
            worksheet_center_horizontally(out);
        if (!p.centerFooter.isEmpty())
            worksheet_set_footer(
                out, utf8(QString(QStringLiteral("&C") + headerFooterCodes(p.centerFooter)), m_buf));
        if (!p.centerHeader.isEmpty())
            worksheet_set_header(
                out, utf8(QString(QStringLiteral("&C") + headerFooterCodes(p.centerHeader)), m_buf));
    }

    // Overlapping merged areas make a file Excel repairs; the engine avoids them, and any that
    // slipped through are written once (the first one kept).
    static std::vector<CellRect> withoutOverlaps(const std::vector<CellRect>& merges) {
        std::vector<CellRect> kept;
        std::unordered_set<quint64> taken;
        auto key = [](int r, int c) { return (quint64(r) << 16) | quint64(c); };
        for (const CellRect& m : merges) {
            bool free = m.bottom <= kMaxRows && m.right <= kMaxColumns && !m.isSingleCell();
            for (int r = m.top; free && r <= m.bottom; ++r)
                for (int c = m.left; free && c <= m.right; ++c)
                    free = !taken.count(key(r, c));
            if (!free)
                continue;
            for (int r = m.top; r <= m.bottom; ++r)
                for (int c = m.left; c <= m.right; ++c)
                    taken.insert(key(r, c));
            kept.push_back(m);
        }
        return kept;
    }

    // A reference to a sheet the workbook does not have is written as #REF!, as Excel shows it.
    QString formulaText(const QString& formula) const {
        if (!formula.contains(u'!'))
            return formula;
        return rewriteFormulaRefs(formula, [this](const FormulaRef& ref) {
            RefEdit e;
            if (!ref.sheet.isEmpty() && !m_book.sheetByName(ref.sheet))
                e.action = RefEdit::Action::Invalid;
            return e;
        });
    }

    void cell(const Worksheet& ws, lxw_worksheet* out, int r, int c, const Cell& cell) {
        const auto lr = lxw_row_t(r - 1);
        const auto lc = lxw_col_t(c - 1);
        lxw_format* f = format(cell.style);
        switch (cell.kind) {
        case CellKind::Empty:
            if (f)
                worksheet_write_blank(out, lr, lc, f);
            return;
        case CellKind::Text:
            worksheet_write_string(out, lr, lc, utf8(QStringView(cell.text).left(32767), m_buf), f);
            return;
        case CellKind::Number:
            if (std::isfinite(cell.number))
                worksheet_write_number(out, lr, lc, cell.number, f);
            else
                worksheet_write_formula_str(out, lr, lc, "#NUM!", f, "#NUM!");
            return;
        case CellKind::Bool:
            worksheet_write_boolean(out, lr, lc, cell.number != 0, f);
            return;
        case CellKind::Formula:
            break;
        }
        const Value v = ws.valueAt(r, c);
        const bool numeric = v.kind == Value::Kind::Number || v.kind == Value::Kind::Bool;
        if (cell.arrayFormula) {
            const QString text = QStringLiteral("{") + formulaText(cell.text) + QStringLiteral("}");
            worksheet_write_array_formula_num(out, lr, lc, lr, lc, utf8(text, m_buf), f,
                                              numeric ? v.number : 0);
            return;
        }
        utf8(formulaText(cell.text), m_buf);
        if (numeric) {
            worksheet_write_formula_num(out, lr, lc, m_buf.c_str(), f, v.number);
            return;
        }
        // an unevaluated formula gets an empty cached result; Excel computes it when it opens the file
        const QString result =
            v.kind == Value::Kind::Text || v.kind == Value::Kind::Error ? v.text : QString();
        worksheet_write_formula_str(out, lr, lc, m_buf.c_str(), f, utf8(result, m_buf2));
    }
};

} // namespace

bool writeXlsx(const Workbook& book, const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return fail(QStringLiteral("cannot write %1: no file name").arg(path));
    // Written under a fresh name next to the target and renamed over it at the end: a failed save
    // leaves the previous file as it was and no half-written workbook.
    QString temp;
    do {
        temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
               QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
    } while (QFileInfo::exists(temp));
    struct RemoveTemp {
        QString path;
        ~RemoveTemp() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } cleanup{temp};
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb)
        return fail(QStringLiteral("cannot create %1").arg(path));
    Writer w(book, wb);
    Workbook& mutableBook = const_cast<Workbook&>(book);
    try {
        for (int i = 1; i <= book.worksheetCount(); ++i) {
            const Worksheet& ws = mutableBook.worksheets(i);
            w.sheet(ws, &ws == &mutableBook.activeSheet());
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR || w.m_failed)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))));
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(tempName.toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    if (ec)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(ec.message())));
    cleanup.path.clear();
    return true;
}

} // namespace qadrex
