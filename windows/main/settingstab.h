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
    RefreshTimer* inTimer;  ///< Timer1, the 进仓 list
    RefreshTimer* outTimer; ///< Timer2, the 出仓 list
    QCheckBox* inAuto;      ///< the 进仓 tab's "自动刷新"
    QCheckBox* outAuto;     ///< the 出仓 tab's "自动刷新"
};

/** The key in the login settings file (section "settings") naming the account table; default wlh. */
inline const QString kAccountTableKey = QStringLiteral("accounttable");

/** The 设置 tab: refresh settings, days back and the change of the sign-in account. */
class TSettingsTab : public QWidget {
    Q_OBJECT

public:
    TSettingsTab(const RefreshLinks& links, QWidget* parent = nullptr);

    QCheckBox* CheckBox3;
    QLineEdit* Edit12;
    QCheckBox* CheckBox4;
    QLineEdit* Edit13;
    QPushButton* BitBtn18;
    QLineEdit* Edit14;
    QLineEdit* Edit15;
    QPushButton* BitBtn19;
    QLineEdit* Edit16;
    QLineEdit* Edit17;
    QLineEdit* Edit18;
    QLineEdit* Edit19;
    QLineEdit* Edit20;
    QPushButton* Button1;

    /** Reads keltra.ini: days back into the session, refresh settings, and starts the timers switched on. */
    void LoadMainSettings();
    /** A refresh box was ticked: a seconds box without an integer gets "60". */
    void CheckBox3Click();
    void CheckBox4Click();
    /** First "保存设置": writes and applies the refresh settings (silently refused when invalid). */
    void BitBtn18Click();
    /** Second "保存设置": writes the days back (used at the next opening). */
    void BitBtn19Click();
    /** "修改": changes the forwarder's sign-in account and password. */
    void Button1Click();

private:
    void showAutoBoxes();

    RefreshLinks m_links;
};

} // namespace qadrex
