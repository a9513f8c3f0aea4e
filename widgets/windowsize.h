#pragma once

#include <QSize>

class QEvent;
class QFont;
class QWidget;

namespace qadrex {

/**
 * How much wider and taller text of font is than text of 宋体 9 pt on a 96 dpi screen, the font
 * the windows' sizes were designed for: a Chinese character 12 pixels wide, lines 12 pixels high.
 * Never below 1.
 */
QSizeF FontScale(const QFont& font);

/** A design size in pixels scaled by FontScale of the font. */
QSize ScaledSize(const QSize& designSize, const QFont& font);

/**
 * Gives window the fixed size of its design size scaled to its font, grown where its layout needs
 * more, so no caption is cut off whatever font the desktop substitutes.
 */
void FitToFont(QWidget* window, const QSize& designSize);

/** Minimizes every top-level window when window was minimized (the whole application goes down). */
void MinimizeApplicationWith(QWidget* window, QEvent* event);

} // namespace qadrex
