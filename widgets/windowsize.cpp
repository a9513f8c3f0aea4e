#include "windowsize.h"

#include "fontscale.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace qadrex {

void FitToFont(QWidget* window, const QSize& designSize) {
    const QSize scaled(ScaledPixels(designSize.width(), window), ScaledPixels(designSize.height(), window));
    window->setFixedSize(scaled.expandedTo(window->minimumSizeHint()));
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
