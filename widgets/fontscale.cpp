#include "fontscale.h"

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qadrex {

namespace {

// The design font: ten digits in 60 pixels, two Chinese characters in 24.
constexpr double kDesignDigits = 60.0;
constexpr double kDesignChinese = 24.0;

} // namespace

double FontScale(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double digits = metrics.horizontalAdvance(QStringLiteral("0123456789")) / kDesignDigits;
    const double chinese = metrics.horizontalAdvance(QStringLiteral("箱号")) / kDesignChinese;
    return std::max({1.0, digits, chinese});
}

int ScaledPixels(int designPixels, const QWidget* widget) {
    const double scale = widget ? FontScale(widget->font()) : 1.0;
    return int(std::lround(designPixels * scale));
}

QRect ScaledRect(const QRect& design, const QWidget* widget) {
    return {ScaledPixels(design.left(), widget), ScaledPixels(design.top(), widget),
            ScaledPixels(design.width(), widget), ScaledPixels(design.height(), widget)};
}

} // namespace qadrex
