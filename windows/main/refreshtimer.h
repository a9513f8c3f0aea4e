#pragma once

#include <QObject>
#include <QTimer>

namespace qadrex {

/**
 * A list's automatic refresh: on or off, with an interval in seconds. An interval of 0 seconds
 * leaves it switched on without ever firing (a plain QTimer would fire continuously).
 */
class RefreshTimer : public QObject {
    Q_OBJECT

public:
    explicit RefreshTimer(QObject* parent = nullptr);

    /** Sets the interval in seconds; a running refresh goes on with the new one. */
    void setSeconds(qint64 seconds);
    /** The interval in milliseconds (seconds × 1000, capped to what a timer holds). */
    int interval() const { return m_interval; }
    void start();
    void stop();
    void setActive(bool on) { on ? start() : stop(); }
    /** Whether the refresh is switched on. */
    bool isActive() const { return m_on; }
    /** Runs one tick now, as the timer does when it fires. */
    void fire() { Q_EMIT timeout(); }

Q_SIGNALS:
    void timeout();

private:
    void arm();

    QTimer m_timer;
    int m_interval = 60000;
    bool m_on = false;
};

} // namespace qadrex
