#pragma once

#include <QString>
#include <optional>

namespace qadrex {

/**
 * A font as print plans store it. The colour is the desktop colour value the plans were written
 * with: 0x00BBGGRR for plain colours, 0xFF0000nn for the system colour number nn.
 */
struct PlanFont {
    QString name = QStringLiteral("宋体");
    int size = 11;
    qint32 color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const PlanFont&, const PlanFont&) = default;
};

/** Plan font text ("宋体;11;clBlack;粗体"): name, size, colour text and, when any is set, the styles. */
QString PlanFontText(const PlanFont& font);

/** Reads plan font text; an empty text is the default font, a size that is no number reads 11. */
PlanFont ParsePlanFontText(const QString& text);

/** Cell font text ("宋体,12,0,[粗体,下划线]"): name, size, decimal colour and the styles in brackets. */
QString CellFontText(const PlanFont& font);

/** Reads cell font text; size 11 and colour 0 where the fields are no numbers. */
PlanFont ParseCellFontText(const QString& text);

/** A colour's name ("clRed", "clWindowText") when it has one, else "$" and eight hexadecimal digits. */
QString ColorText(qint32 color);

/** Reads a colour name (any letter case), "$" + hexadecimal digits or a decimal number. */
std::optional<qint32> ParseColorText(const QString& text);

/** The colour as 0xRRGGBB for drawing; system colours give their usual desktop values. */
quint32 ColorRgb(qint32 color);

} // namespace qadrex
