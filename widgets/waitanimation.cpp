#include "waitanimation.h"

#include <QPainter>
#include <cmath>

namespace qadrex {

namespace {
constexpr int kFrames = 40;
constexpr int kFrameMs = 50;
} // namespace

WaitAnimationWidget::WaitAnimationWidget(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
}

void WaitAnimationWidget::setKind(WaitAnimation kind) {
    m_kind = kind;
    update();
}

void WaitAnimationWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void WaitAnimationWidget::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

void WaitAnimationWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    const int w = width();
    // Two folders at the ends, pages travelling between them.
    const QColor folder(230, 190, 80);
    painter.setPen(Qt::NoPen);
    painter.setBrush(folder);
    const int fw = qMin(40, w / 6);
    const int fh = qMin(28, h - 8);
    painter.drawRoundedRect(QRectF(4, (h - fh) / 2.0, fw, fh), 3, 3);
    painter.drawRoundedRect(QRectF(w - fw - 4, (h - fh) / 2.0, fw, fh), 3, 3);

    const int pages = m_kind == WaitAnimation::CopyFiles ? 3 : 1;
    const double travel = w - 2.0 * fw - 24;
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(Qt::white);
    for (int i = 0; i < pages; ++i) {
        const double t = ((m_frame + i * kFrames / pages) % kFrames) / double(kFrames);
        const double x = fw + 8 + t * travel;
        const double y = h / 2.0 - 9 - 10 * std::sin(t * 3.14159);
        painter.drawRect(QRectF(x, y, 12, 16));
    }
}

} // namespace qadrex
