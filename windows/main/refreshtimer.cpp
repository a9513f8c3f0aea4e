#include "refreshtimer.h"

#include <algorithm>
#include <limits>

namespace qadrex {

RefreshTimer::RefreshTimer(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &RefreshTimer::timeout);
}

void RefreshTimer::setSeconds(qint64 seconds) {
    const qint64 ms = std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max() / 1000) * 1000;
    m_interval = int(ms);
    arm();
}

void RefreshTimer::start() {
    m_on = true;
    arm();
}

void RefreshTimer::stop() {
    m_on = false;
    m_timer.stop();
}

void RefreshTimer::arm() {
    if (m_on && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace qadrex
