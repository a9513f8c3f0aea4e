#pragma once

#include <QSize>

class QEvent;
class QWidget;

namespace qadrex {

/**
 * Gives window the fixed size of its design size scaled by its font (FontScale), grown where its
 * layout needs more, so no caption is cut off whatever font the desktop substitutes.
 */
void FitToFont(QWidget* window, const QSize& designSize);

/** Minimizes every top-level window when window was minimized (the whole application goes down). */
void MinimizeApplicationWith(QWidget* window, QEvent* event);

} // namespace qadrex
