#pragma once

#include "waitanimation.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qadrex {

/** The small wait window of long operations: animation, progress bar, step counter and status text. */
class Tfrmwt : public QWidget {
    Q_OBJECT

public:
    explicit Tfrmwt(QWidget* parent = nullptr);
    ~Tfrmwt() override;

    /** Sets the status text, the number of steps (bar empty, counter "0-N") and the animation. */
    void prepare(const QString& status, int steps, WaitAnimation kind);
    /** Counts one step done: bar + 1, counter "done-N". */
    void advance();

    /** Steps done so far. */
    int done() const { return m_done; }
    /** Steps announced. */
    int steps() const { return m_steps; }

    /** The running animation. */
    WaitAnimationWidget* ant() const { return m_ant; }
    /** The progress bar. */
    QProgressBar* pb() const { return m_pb; }
    /** The status text. */
    QLabel* label1() const { return m_label1; }
    /** The step counter. */
    QLabel* label2() const { return m_label2; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WaitAnimationWidget* m_ant;
    QProgressBar* m_pb;
    QLabel* m_label2;
    QLabel* m_label1;
    int m_steps = 0;
    int m_done = 0;
};

/** The one wait window of the program: at most one exists, shown for one operation and then freed. */
class WaitWindow {
public:
    /** Creates and shows the wait window (freeing any left over); with disableOthers all other windows are
     * disabled meanwhile. */
    static Tfrmwt* begin(const QString& status, int steps, WaitAnimation kind = WaitAnimation::CopyFiles,
                         bool disableOthers = false);
    /** Counts one step done and lets the window paint. */
    static void step();
    /** Frees the wait window and enables the other windows again. */
    static void end();
    /** The wait window, nullptr when none exists. */
    static Tfrmwt* current();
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
