#include "planfont.h"

#include <QStringList>
#include <array>
#include <limits>

namespace qadrex {

namespace {

struct NamedColor {
    const char* name;
    quint32 value;
    quint32 rgb; // what a system colour looks like; unused for plain colours
};

constexpr quint32 kSystem = 0xFF000000u;

// The colour names the plans' desktop toolkit writes, in its own order, so that a colour with two
// names (clSilver and clLtGray) is written under the first one. clLtGray and clDkGray are only read.
constexpr std::array kNamedColors{
    NamedColor{"clBlack", 0x000000, 0},
    NamedColor{"clMaroon", 0x000080, 0},
    NamedColor{"clGreen", 0x008000, 0},
    NamedColor{"clOlive", 0x008080, 0},
    NamedColor{"clNavy", 0x800000, 0},
    NamedColor{"clPurple", 0x800080, 0},
    NamedColor{"clTeal", 0x808000, 0},
    NamedColor{"clGray", 0x808080, 0},
    NamedColor{"clSilver", 0xC0C0C0, 0},
    NamedColor{"clRed", 0x0000FF, 0},
    NamedColor{"clLime", 0x00FF00, 0},
    NamedColor{"clYellow", 0x00FFFF, 0},
    NamedColor{"clBlue", 0xFF0000, 0},
    NamedColor{"clFuchsia", 0xFF00FF, 0},
    NamedColor{"clAqua", 0xFFFF00, 0},
    NamedColor{"clWhite", 0xFFFFFF, 0},
    NamedColor{"clMoneyGreen", 0xC0DCC0, 0},
    NamedColor{"clSkyBlue", 0xF0CAA6, 0},
    NamedColor{"clCream", 0xF0FBFF, 0},
    NamedColor{"clMedGray", 0xA4A0A0, 0},
    NamedColor{"clScrollBar", kSystem | 0, 0xC8C8C8},
    NamedColor{"clBackground", kSystem | 1, 0x000000},
    NamedColor{"clActiveCaption", kSystem | 2, 0x99B4D1},
    NamedColor{"clInactiveCaption", kSystem | 3, 0xBFCDDB},
    NamedColor{"clMenu", kSystem | 4, 0xF0F0F0},
    NamedColor{"clWindow", kSystem | 5, 0xFFFFFF},
    NamedColor{"clWindowFrame", kSystem | 6, 0x646464},
    NamedColor{"clMenuText", kSystem | 7, 0x000000},
    NamedColor{"clWindowText", kSystem | 8, 0x000000},
    NamedColor{"clCaptionText", kSystem | 9, 0x000000},
    NamedColor{"clActiveBorder", kSystem | 10, 0xB4B4B4},
    NamedColor{"clInactiveBorder", kSystem | 11, 0xF4F7FC},
    NamedColor{"clAppWorkSpace", kSystem | 12, 0xABABAB},
    NamedColor{"clHighlight", kSystem | 13, 0x3399FF},
    NamedColor{"clHighlightText", kSystem | 14, 0xFFFFFF},
    NamedColor{"clBtnFace", kSystem | 15, 0xF0F0F0},
    NamedColor{"clBtnShadow", kSystem | 16, 0xA0A0A0},
    NamedColor{"clGrayText", kSystem | 17, 0x6D6D6D},
    NamedColor{"clBtnText", kSystem | 18, 0x000000},
    NamedColor{"clInactiveCaptionText", kSystem | 19, 0x000000},
    NamedColor{"clBtnHighlight", kSystem | 20, 0xFFFFFF},
    NamedColor{"cl3DDkShadow", kSystem | 21, 0x696969},
    NamedColor{"cl3DLight", kSystem | 22, 0xE3E3E3},
    NamedColor{"clInfoText", kSystem | 23, 0x000000},
    NamedColor{"clInfoBk", kSystem | 24, 0xFFFFE1},
    NamedColor{"clHotLight", kSystem | 26, 0x0066CC},
    NamedColor{"clGradientActiveCaption", kSystem | 27, 0xB9D1EA},
    NamedColor{"clGradientInactiveCaption", kSystem | 28, 0xD7E4F2},
    NamedColor{"clMenuHighlight", kSystem | 29, 0x3399FF},
    NamedColor{"clMenuBar", kSystem | 30, 0xF0F0F0},
    NamedColor{"clNone", 0x1FFFFFFF, 0x000000},
    NamedColor{"clDefault", 0x20000000, 0x000000},
    NamedColor{"clLtGray", 0xC0C0C0, 0},
    NamedColor{"clDkGray", 0x808080, 0},
};

const QString kBold = QStringLiteral("粗体");
const QString kUnderline = QStringLiteral("下划线");
const QString kItalic = QStringLiteral("斜体");

int sizeOr11(const QString& text) {
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    return ok ? size : 11;
}

} // namespace

QString ColorText(qint32 color) {
    for (const NamedColor& c : kNamedColors)
        if (c.value == quint32(color))
            return QString::fromLatin1(c.name);
    return QStringLiteral("$") + QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<qint32> ParseColorText(const QString& text) {
    const QString t = text.trimmed();
    for (const NamedColor& c : kNamedColors)
        if (t.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
            return qint32(c.value);
    bool ok = false;
    if (t.startsWith(QLatin1Char('$'))) {
        const quint32 value = t.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<qint32>(qint32(value)) : std::nullopt;
    }
    const qint64 value = t.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return qint32(quint32(value));
}

quint32 ColorRgb(qint32 color) {
    const quint32 value = quint32(color);
    if ((value & 0xFF000000u) != 0) {
        for (const NamedColor& c : kNamedColors)
            if (c.value == value)
                return c.rgb;
        return 0;
    }
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

QString PlanFontText(const PlanFont& font) {
    QString styles;
    if (font.bold)
        styles += kBold;
    if (font.underline)
        styles += kUnderline;
    if (font.italic)
        styles += kItalic;
    QString text = font.name + u';' + QString::number(font.size) + u';' + ColorText(font.color);
    if (!styles.isEmpty())
        text += u';' + styles;
    return text;
}

PlanFont ParsePlanFontText(const QString& text) {
    PlanFont font;
    if (text.isEmpty())
        return font;
    const QStringList fields = text.split(u';');
    if (!fields.at(0).isEmpty())
        font.name = fields.at(0);
    font.size = sizeOr11(fields.value(1));
    // A colour the desktop toolkit would not read stays the default black.
    font.color = ParseColorText(fields.value(2)).value_or(0);
    const QString styles = fields.value(3);
    font.bold = styles.contains(kBold);
    font.underline = styles.contains(kUnderline);
    font.italic = styles.contains(kItalic);
    return font;
}

QString CellFontText(const PlanFont& font) {
    QStringList styles;
    if (font.bold)
        styles << kBold;
    if (font.italic)
        styles << kItalic;
    if (font.underline)
        styles << kUnderline;
    QString text = font.name + u',' + QString::number(font.size) + u',' + QString::number(font.color);
    if (!styles.isEmpty())
        text += QStringLiteral(",[") + styles.join(u',') + u']';
    return text;
}

PlanFont ParseCellFontText(const QString& text) {
    PlanFont font;
    if (text.isEmpty())
        return font;
    const QStringList fields = text.split(u',');
    if (!fields.at(0).isEmpty())
        font.name = fields.at(0);
    font.size = sizeOr11(fields.value(1));
    bool ok = false;
    const int color = fields.value(2).trimmed().toInt(&ok);
    font.color = ok ? color : 0;
    font.bold = text.contains(kBold);
    font.italic = text.contains(kItalic);
    font.underline = text.contains(kUnderline);
    return font;
}

} // namespace qadrex
