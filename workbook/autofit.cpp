// Columns.AutoFit: widths from the texts the cells show, without a font engine.
#include "textinput.h"
#include "workbook.h"
#include "worksheet.h"

#include <QLocale>
#include <cmath>

namespace qadrex {

namespace {

bool isWide(char32_t u) {
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

// The text a number shows under the common formats; close enough to size a column.
QString shownNumber(double v, const QString& format) {
    if (format.isEmpty() || format.compare(u"General", Qt::CaseInsensitive) == 0) {
        QString s = QString::number(v, 'g', 11);
        return s;
    }
    if (isDateFormat(format)) {
        QString f = format;
        f.remove(u'"').remove(u'\\');
        return f; // a date shows about as wide as its pattern
    }
    const bool percent = format.contains(u'%');
    const qsizetype dot = format.indexOf(u'.');
    int decimals = 0;
    if (dot >= 0)
        while (dot + 1 + decimals < format.size() && format[dot + 1 + decimals] == u'0')
            ++decimals;
    const double shown = percent ? v * 100 : v;
    QString s = format.contains(u',') ? QLocale::c().toString(shown, 'f', decimals)
                                      : QString::number(shown, 'f', decimals);
    if (percent)
        s += u'%';
    return s;
}

} // namespace

double textWidthChars(QStringView text, double fontSize, bool bold) {
    double best = 0, units = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (u == u'\n') {
            best = std::max(best, units);
            units = 0;
            continue;
        }
        units += isWide(u) ? 2.0 : 1.0;
    }
    best = std::max(best, units);
    return best * (fontSize / 11.0) * (bold ? 1.1 : 1.0);
}

void Worksheet::autoFitColumns(const CellRect& rect) {
    CellRect r;
    if (!clipToStored(rect, &r))
        return;
    const StylePool& styles = m_book->styles();
    for (int col = r.left; col <= r.right; ++col) {
        double width = 0;
        bool any = false;
        for (int row = r.top; row <= r.bottom; ++row) {
            const Cell* c = cellAt(row, col);
            if (!c || c->kind == CellKind::Empty)
                continue;
            const CellRect* m = mergeAt(row, col);
            if (m && !m->isSingleCell() && m->columns() > 1)
                continue; // AutoFit leaves cells merged across columns out
            const Style& s = styles.at(c->style);
            QString shown;
            if (c->kind == CellKind::Text) {
                shown = c->text;
            } else {
                const Value v = valueAt(row, col);
                if (v.kind == Value::Kind::Number)
                    shown = shownNumber(v.number, s.numberFormat);
                else if (v.kind == Value::Kind::Bool)
                    shown = v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else
                    shown = v.text;
            }
            any = true;
            width = std::max(width, textWidthChars(shown, s.effectiveFontSize(), s.bold));
        }
        if (any)
            m_colWidths[col] = std::min(255.0, std::ceil((width + 0.71) * 100) / 100);
    }
}

} // namespace qadrex
