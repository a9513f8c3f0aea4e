#include "waitprogress.h"

#include "waitwindow.h"

#include <QCoreApplication>
#include <QLabel>

namespace qadrex {

namespace {

void paint() {
    // User input waits until the operation is over, as with every wait window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void WaitWindowProgress::begin(const QString& status, int steps) {
    m_steps = steps;
    m_done = 0;
    WaitWindow::begin(status, steps, WaitAnimation::CopyFiles);
    m_shown.start();
}

void WaitWindowProgress::setStatus(const QString& status) {
    if (WaitWindow* window = WaitWindow::current()) {
        window->statusLabel()->setText(status);
        show();
    }
}

void WaitWindowProgress::step() {
    ++m_done;
    if (m_shown.isValid() && msSinceShown() < kFrameMs && m_done != m_steps)
        return;
    show();
}

void WaitWindowProgress::show() {
    if (WaitWindow* window = WaitWindow::current()) {
        window->advanceTo(m_done);
        paint();
    }
    m_shown.start();
}

void WaitWindowProgress::end() {
    WaitWindow::end();
    m_shown.invalidate();
}

} // namespace qadrex
