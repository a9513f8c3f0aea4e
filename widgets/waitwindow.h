#pragma once

#include "waitanimation.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qadrex {

/**
 * The small wait window of long operations: animation, progress bar, step counter and status text.
 * The program has at most one, shown for one operation and then freed (begin, step, end).
 */
class WaitWindow : public QWidget {
    Q_OBJECT

public:
    /** Creates and shows the wait window (freeing any left over); with disableOthers all other windows are
     * disabled meanwhile. */
    static WaitWindow* begin(const QString& status, int steps, WaitAnimation kind = WaitAnimation::CopyFiles,
                             bool disableOthers = false);
    /** Counts one step done and lets the window paint. */
    static void step();
    /** Frees the wait window and enables the other windows again. */
    static void end();
    /** The wait window, nullptr when none exists. */
    static WaitWindow* current();

    explicit WaitWindow(QWidget* parent = nullptr);
    ~WaitWindow() override;

    /** Sets the status text, the number of steps (bar empty, counter "0-N") and the animation. */
    void prepare(const QString& status, int steps, WaitAnimation kind);
    /** Counts one step done: bar + 1, counter "done-N". */
    void advance();
    /** Shows `done` steps done (kept within 0..N): bar and counter "done-N". */
    void advanceTo(int done);

    /** Steps done so far. */
    int done() const { return m_done; }
    /** Steps announced. */
    int steps() const { return m_steps; }

    /** The running animation. */
    WaitAnimationWidget* animation() const { return m_animation; }
    /** The progress bar. */
    QProgressBar* progressBar() const { return m_progressBar; }
    /** The status text. */
    QLabel* statusLabel() const { return m_statusLabel; }
    /** The step counter. */
    QLabel* counterLabel() const { return m_counterLabel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WaitAnimationWidget* m_animation;
    QProgressBar* m_progressBar;
    QLabel* m_counterLabel;
    QLabel* m_statusLabel;
    int m_steps = 0;
    int m_done = 0;
};

/** Frees the wait window if there is one (used when an error interrupts an operation). */
void FreeWaitWindow();

/** Shows the wait window for the lifetime of this object, so no exit path leaves it behind. */
class WaitWindowScope {
public:
    WaitWindowScope(const QString& status, int steps, WaitAnimation kind = WaitAnimation::CopyFiles,
                    bool disableOthers = false) {
        WaitWindow::begin(status, steps, kind, disableOthers);
    }
    ~WaitWindowScope() { WaitWindow::end(); }
    WaitWindowScope(const WaitWindowScope&) = delete;
    WaitWindowScope& operator=(const WaitWindowScope&) = delete;
};

} // namespace qadrex
