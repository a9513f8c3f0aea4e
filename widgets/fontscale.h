#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace qadrex {

/**
 * How much wider the given font writes than the font the windows' pixel sizes were laid out for
 * (a 9-point system font at 96 dpi: digits 6 pixels, Chinese characters 12 pixels wide). At least 1:
 * sizes grow with a larger font but never shrink below their design.
 */
double FontScale(const QFont& font);

/** A designed width or position in pixels, scaled by the widget's font (FontScale). */
int ScaledPixels(int designPixels, const QWidget* widget);

/** A designed rectangle with its left, top, width and height scaled by the widget's font. */
QRect ScaledRect(const QRect& design, const QWidget* widget);

} // namespace qadrex
