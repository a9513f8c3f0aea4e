#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QStatusBar;
class QTabWidget;

namespace qadrex {

class RefreshTimer;
class InTab;
class OutTab;
class SettingsTab;

/** The vendor line of the third status panel. */
inline const QString kVendorLine = QStringLiteral("凯特拉软件  技术支持: 400-800-0000");

/**
 * The main window of a signed-in forwarder: the 进仓, 出仓 and 设置 tabs, the forwarder picker,
 * the status bar, the two list refresh timers and the keep-alive. Needs the data module rdm;
 * closing it ends the session and frees rdm.
 */
class MainWindow : public QDialog {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* tabs;
    InTab* inTab;
    OutTab* outTab;
    SettingsTab* settingsTab;
    QLabel* forwarderLabel;
    QComboBox* forwarderPicker;
    QStatusBar* statusBar;
    RefreshTimer* inListTimer;
    RefreshTimer* outListTimer;

    /** The text of a status panel (0 record count, 1 totals, 2 vendor line). */
    QString panelText(int panel) const;

    /** The opening steps (run by the first showing). */
    void FormShow();
    /** A tab was entered: the picker's visibility, the tab's list and its "自动刷新" box. */
    void tabChanged();
    /** The closing steps: keep-alive off, handlers detached, session ended, rdm freed (run once). */
    void FormClose();
    /**
     * Timer ticks: re-run whatever last filled the list, keeping its title sort and current
     * record. A list whose tab is not shown waits: entering its tab queries it anyway.
     */
    void refreshInList();
    void refreshOutList();
    /** The date the window takes for today (tests set another clock). */
    void setClock(std::function<QDate()> today);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void attachHandlers();
    void placeForwarderPicker();
    void resizeEvent(QResizeEvent* event) override;
    void followTheDay();

    QLabel* m_panels[3];
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    QDate m_rangeDay; // the day the lists' default date ranges end on
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace qadrex
