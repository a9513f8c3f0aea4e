#pragma once

#include "core/progress.h"

#include <QElapsedTimer>

namespace qadrex {

/**
 * Progress shown in the wait window: begin creates it with the copy-files animation, end frees it.
 * Steps are counted here and shown at most once per screen frame (and at the last step), so a
 * report of many rows does not spend its time repainting a counter nobody can read that fast.
 */
class WaitWindowProgress : public ProgressSink {
public:
    void begin(const QString& status, int steps) override;
    void setStatus(const QString& status) override;
    void step() override;
    void end() override;

    /** Frame time: steps within it are shown together. */
    static constexpr int kFrameMs = 16;

protected:
    /** Milliseconds since the count was last shown (tests drive the clock). */
    virtual qint64 msSinceShown() const { return m_shown.elapsed(); }

private:
    void show();

    int m_steps = 0;
    int m_done = 0;
    QElapsedTimer m_shown;
};

} // namespace qadrex
