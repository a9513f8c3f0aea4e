#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QStatusBar;
class QTabWidget;

namespace qadrex {

class RefreshTimer;
class TInTab;
class TOutTab;
class TSettingsTab;

/** The vendor line of the third status panel. */
inline const QString kVendorLine = QStringLiteral("凯特拉软件  技术支持: 400-800-0000");

/**
 * The main window of a signed-in forwarder: the 进仓, 出仓 and 设置 tabs, the forwarder picker,
 * the status bar, the two list refresh timers and the keep-alive. Needs the data module rdm;
 * closing it ends the session and frees rdm.
 */
class Tfrmjc : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmjc(QWidget* parent = nullptr);
    ~Tfrmjc() override;

    QTabWidget* PageControl1;
    TInTab* inTab;
    TOutTab* outTab;
    TSettingsTab* settingsTab;
    QLabel* Label6;
    QComboBox* ComboBox6;
    QStatusBar* stb;
    RefreshTimer* Timer1;
    RefreshTimer* Timer2;

    /** The text of a status panel (0 record count, 1 totals, 2 vendor line). */
    QString panelText(int panel) const;

    /** The opening steps (run by the first showing). */
    void FormShow();
    /** A tab was entered: the picker's visibility, the tab's list and its "自动刷新" box. */
    void PageControl1Change();
    /** The closing steps: keep-alive off, handlers detached, session ended, rdm freed (run once). */
    void FormClose();
    /** Timer ticks: re-run whatever last filled the list. */
    void Timer1Timer();
    void Timer2Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void attachHandlers();
    void placeForwarderPicker();
    void resizeEvent(QResizeEvent* event) override;

    QLabel* m_panels[3];
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace qadrex
