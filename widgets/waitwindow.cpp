#include "waitwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace qadrex {

namespace {

QPointer<Tfrmwt>& currentWindow() {
    static QPointer<Tfrmwt> window;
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

Tfrmwt::Tfrmwt(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ant(new WaitAnimationWidget(this)), m_pb(new QProgressBar(this)), m_label2(new QLabel(this)),
      m_label1(new QLabel(this)) {
    setObjectName(QStringLiteral("frmwt"));
    setWindowTitle(QStringLiteral("请稍候..."));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    setFont(font);
    setFixedSize(320, 115);

    m_ant->setObjectName(QStringLiteral("ant"));
    m_ant->setGeometry(12, 6, 297, 53);

    m_pb->setObjectName(QStringLiteral("pb"));
    m_pb->setGeometry(12, 62, 297, 18);
    m_pb->setTextVisible(false);
    m_pb->setRange(0, 1);
    m_pb->setValue(0);

    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setText(QStringLiteral("0-0"));
    m_label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label2->setGeometry(189, 82, 120, 14);
    QPalette purple = m_label2->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    m_label2->setPalette(purple);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setText(QStringLiteral("请稍候..."));
    m_label1->setGeometry(12, 94, 180, 18);
    QPalette navy = m_label1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_label1->setPalette(navy);
    QFont statusFont = font;
    statusFont.setPixelSize(14);
    m_label1->setFont(statusFont);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

Tfrmwt::~Tfrmwt() = default;

void Tfrmwt::prepare(const QString& status, int steps, WaitAnimation kind) {
    m_steps = qMax(0, steps);
    m_done = 0;
    // A bar of 0..0 would turn into a busy indicator; with no steps it stays empty instead.
    m_pb->setRange(0, qMax(1, m_steps));
    m_pb->setValue(0);
    m_label2->setText(QStringLiteral("0-") + QString::number(m_steps));
    m_label2->setVisible(true);
    m_label1->setText(status);
    m_ant->setKind(kind);
}

void Tfrmwt::advance() {
    m_done = qMin(m_done + 1, m_steps);
    m_pb->setValue(m_done);
    m_label2->setText(QString::number(m_done) + QLatin1Char('-') + QString::number(m_steps));
}

void Tfrmwt::closeEvent(QCloseEvent* event) {
    // The user cannot close it; it goes when its operation ends.
    event->ignore();
}

Tfrmwt* WaitWindow::begin(const QString& status, int steps, WaitAnimation kind, bool disableOthers) {
    FreeWaitWindow();
    auto* window = new Tfrmwt;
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
    if (Tfrmwt* window = current()) {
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

Tfrmwt* WaitWindow::current() {
    return currentWindow().data();
}

void FreeWaitWindow() {
    enableOthers();
    delete currentWindow().data();
    currentWindow() = nullptr;
}

} // namespace qadrex
