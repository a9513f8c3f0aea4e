#include "windowsize.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>

namespace qadrex {

namespace {

// 宋体 9 pt at 96 dpi: a Chinese character is 12 pixels wide and a line 12 pixels high.
constexpr double kDesignCharWidth = 12.0;
constexpr double kDesignLineHeight = 12.0;

} // namespace

QSizeF FontScale(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {std::max(1.0, metrics.horizontalAdvance(QStringLiteral("中")) / kDesignCharWidth),
            std::max(1.0, metrics.height() / kDesignLineHeight)};
}

QSize ScaledSize(const QSize& designSize, const QFont& font) {
    const QSizeF scale = FontScale(font);
    return {qRound(designSize.width() * scale.width()), qRound(designSize.height() * scale.height())};
}

void FitToFont(QWidget* window, const QSize& designSize) {
    window->setFixedSize(ScaledSize(designSize, window->font()).expandedTo(window->minimumSizeHint()));
}

void MinimizeApplicationWith(QWidget* window, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !window->isMinimized())
        return;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        if (other != window && other->isVisible() && !other->isMinimized())
            other->showMinimized();
    }
}

} // namespace qadrex
