#pragma once

#include <QTimer>
#include <QWidget>

namespace qadrex {

/** Which running animation the wait window plays. */
enum class WaitAnimation {
    CopyFiles, ///< several files moving across: downloads and report building
    CopyFile,  ///< one file moving across: single-file work
};

/** A light running indicator: small pages travelling from left to right while it is shown. */
class WaitAnimationWidget : public QWidget {
    Q_OBJECT

public:
    explicit WaitAnimationWidget(QWidget* parent = nullptr);

    /** Chooses the animation. */
    void setKind(WaitAnimation kind);
    /** The animation chosen. */
    WaitAnimation kind() const { return m_kind; }
    /** True while the animation plays. */
    bool isRunning() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    WaitAnimation m_kind = WaitAnimation::CopyFiles;
    int m_frame = 0;
};

} // namespace qadrex
