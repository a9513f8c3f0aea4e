#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qadrex {

class RefreshTimer;

/** The 设置 tab's handles on the two lists' automatic refresh. */
struct RefreshLinks {
    RefreshTimer* inTimer;  ///< inListTimer, the 进仓 list
    RefreshTimer* outTimer; ///< outListTimer, the 出仓 list
    QCheckBox* inAuto;      ///< the 进仓 tab's "自动刷新"
    QCheckBox* outAuto;     ///< the 出仓 tab's "自动刷新"
};

/** The 设置 tab: refresh settings, days back and the change of the sign-in account. */
class SettingsTab : public QWidget {
    Q_OBJECT

public:
    SettingsTab(const RefreshLinks& links, QWidget* parent = nullptr);

    QCheckBox* inAutoRefreshBox;
    QLineEdit* inSecondsEdit;
    QCheckBox* outAutoRefreshBox;
    QLineEdit* outSecondsEdit;
    QPushButton* saveRefreshButton;
    QLineEdit* inDaysBackEdit;
    QLineEdit* outDaysBackEdit;
    QPushButton* saveDaysBackButton;
    QLineEdit* oldAccountEdit;
    QLineEdit* oldPasswordEdit;
    QLineEdit* newAccountEdit;
    QLineEdit* newPasswordEdit;
    QLineEdit* repeatPasswordEdit;
    QPushButton* changeAccountButton;

    /** Reads keltra.ini: days back into the session, refresh settings, and starts the timers switched on. */
    void LoadMainSettings();
    /** A refresh box was ticked: a seconds box without an integer gets "60". */
    void inAutoRefreshToggled();
    void outAutoRefreshToggled();
    /** First "保存设置": writes and applies the refresh settings (silently refused when invalid). */
    void saveRefreshSettings();
    /** Second "保存设置": writes the days back (used at the next opening). */
    void saveDaysBack();
    /** "修改": changes the forwarder's sign-in account and password. */
    void changeAccount();

private:
    void showAutoBoxes();

    RefreshLinks m_links;
};

} // namespace qadrex
