#include "waitwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace qadrex {

namespace {

QPointer<WaitWindow>& currentWindow() {
    static QPointer<WaitWindow> window;
    return window;
}

// Windows disabled while the wait window showed with disableOthers.
QList<QPointer<QWidget>>& disabledWindows() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

void enableOthers() {
    for (const QPointer<QWidget>& w : std::as_const(disabledWindows())) {
        if (w) {
            w->setEnabled(true);
        }
    }
    disabledWindows().clear();
}

void paintNow() {
    // User input waits until the operation is over, so no action can start in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

WaitWindow::WaitWindow(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_animation(new WaitAnimationWidget(this)), m_progressBar(new QProgressBar(this)),
      m_counterLabel(new QLabel(this)), m_statusLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("waitWindow"));
    setWindowTitle(QStringLiteral("请稍候..."));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    setFont(font);
    setFixedSize(320, 115);

    m_animation->setObjectName(QStringLiteral("animation"));
    m_animation->setGeometry(12, 6, 297, 53);

    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(12, 62, 297, 18);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);

    m_counterLabel->setObjectName(QStringLiteral("counterLabel"));
    m_counterLabel->setText(QStringLiteral("0-0"));
    m_counterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counterLabel->setGeometry(189, 82, 120, 14);
    QPalette purple = m_counterLabel->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    m_counterLabel->setPalette(purple);

    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setText(QStringLiteral("请稍候..."));
    m_statusLabel->setGeometry(12, 94, 180, 18);
    QPalette navy = m_statusLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_statusLabel->setPalette(navy);
    QFont statusFont = font;
    statusFont.setPixelSize(14);
    m_statusLabel->setFont(statusFont);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::prepare(const QString& status, int steps, WaitAnimation kind) {
    m_steps = qMax(0, steps);
    m_done = 0;
    // A bar of 0..0 would turn into a busy indicator; with no steps it stays empty instead.
    m_progressBar->setRange(0, qMax(1, m_steps));
    m_progressBar->setValue(0);
    m_counterLabel->setText(QStringLiteral("0-") + QString::number(m_steps));
    m_counterLabel->setVisible(true);
    m_statusLabel->setText(status);
    m_animation->setKind(kind);
}

void WaitWindow::advance() {
    advanceTo(m_done + 1);
}

void WaitWindow::advanceTo(int done) {
    m_done = qBound(0, done, m_steps);
    m_progressBar->setValue(m_done);
    m_counterLabel->setText(QString::number(m_done) + QLatin1Char('-') + QString::number(m_steps));
}

void WaitWindow::closeEvent(QCloseEvent* event) {
    // The user cannot close it; it goes when its operation ends.
    event->ignore();
}

WaitWindow* WaitWindow::begin(const QString& status, int steps, WaitAnimation kind, bool disableOthers) {
    FreeWaitWindow();
    auto* window = new WaitWindow;
    currentWindow() = window;
    window->prepare(status, steps, kind);
    if (disableOthers) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (w != window && w->isEnabled()) {
                w->setEnabled(false);
                disabledWindows().append(w);
            }
        }
    }
    window->show();
    paintNow();
    return window;
}

void WaitWindow::step() {
    if (WaitWindow* window = current()) {
        window->advance();
        // Painting more often than a screen refresh shows nothing new but costs a full event
        // round per step, which dominates fast steps; the last step always paints.
        static QElapsedTimer lastPaint;
        if (!lastPaint.isValid() || lastPaint.elapsed() >= 15 || window->done() >= window->steps()) {
            paintNow();
            lastPaint.restart();
        }
    }
}

void WaitWindow::end() {
    FreeWaitWindow();
}

WaitWindow* WaitWindow::current() {
    return currentWindow().data();
}

void FreeWaitWindow() {
    enableOthers();
    delete currentWindow().data();
    currentWindow() = nullptr;
}

} // namespace qadrex
