#include "settingstab.h"

#include "core/checks.h"
#include "core/dialogs.h"
#include "core/inifile.h"
#include "core/session.h"
#include "core/system.h"
#include "editfilters.h"
#include "mainhooks.h"
#include "refreshtimer.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "windows/queries/accountqueries.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qadrex {

namespace {

const QString kSecondsDefault = QStringLiteral("60");

void inform(const QString& text) {
    dialogs().message(kQueryCaption, text, Dialogs::Icon::Information, Dialogs::Buttons::Ok);
}

void warnNotSaved() {
    dialogs().message(kQueryCaption, SettingsSaveFailureText(KeltraIniFileName()), Dialogs::Icon::Warning,
                      Dialogs::Buttons::Ok);
}

// Reads a refresh section; a time that is not a whole number falls back to 60 seconds, so a
// hand-edited file cannot keep the main window from opening.
void loadRefresh(const IniFile& ini, const QString& section, QCheckBox* box, QLineEdit* seconds,
                 RefreshTimer* timer) {
    box->setChecked(ini.readBool(section, QStringLiteral("enabled"), false));
    if (!box->isChecked())
        return;
    QString time = ini.readString(section, QStringLiteral("time"), kSecondsDefault);
    if (!IsInteger(time))
        time = kSecondsDefault;
    seconds->setText(time);
    timer->setSeconds(time.trimmed().toLongLong());
    timer->start();
}

void applyRefresh(QCheckBox* box, QLineEdit* seconds, RefreshTimer* timer) {
    timer->stop();
    if (box->isChecked()) {
        timer->setSeconds(seconds->text().trimmed().toLongLong());
        timer->start();
    }
}

} // namespace

SettingsTab::SettingsTab(const RefreshLinks& links, QWidget* parent) : QWidget(parent), m_links(links) {
    auto* refresh = new QGroupBox(this);
    auto* refreshGrid = new QGridLayout(refresh);
    inAutoRefreshBox = new QCheckBox(QStringLiteral("进仓信息自动刷新    间隔(秒):"), refresh);
    inSecondsEdit = new QLineEdit(refresh);
    outAutoRefreshBox = new QCheckBox(QStringLiteral("出仓信息自动刷新    间隔(秒):"), refresh);
    outSecondsEdit = new QLineEdit(refresh);
    saveRefreshButton = PlainButton(QStringLiteral("保存设置"), refresh);
    refreshGrid->addWidget(inAutoRefreshBox, 0, 0);
    refreshGrid->addWidget(inSecondsEdit, 0, 1);
    refreshGrid->addWidget(outAutoRefreshBox, 1, 0);
    refreshGrid->addWidget(outSecondsEdit, 1, 1);
    refreshGrid->addWidget(saveRefreshButton, 2, 1);

    auto* days = new QGroupBox(this);
    auto* daysGrid = new QGridLayout(days);
    inDaysBackEdit = new QLineEdit(days);
    outDaysBackEdit = new QLineEdit(days);
    saveDaysBackButton = PlainButton(QStringLiteral("保存设置"), days);
    daysGrid->addWidget(new QLabel(QStringLiteral("进仓日期前推天数"), days), 0, 0);
    daysGrid->addWidget(inDaysBackEdit, 0, 1);
    daysGrid->addWidget(new QLabel(QStringLiteral("出仓日期前推天数"), days), 1, 0);
    daysGrid->addWidget(outDaysBackEdit, 1, 1);
    daysGrid->addWidget(saveDaysBackButton, 2, 1);

    auto* account = new QGroupBox(QStringLiteral("帐号管理"), this);
    auto* accountGrid = new QGridLayout(account);
    const struct {
        const char* label;
        QLineEdit** edit;
        bool password;
    } boxes[] = {{"原帐号", &oldAccountEdit, false},
                 {"原密码", &oldPasswordEdit, true},
                 {"新帐号", &newAccountEdit, false},
                 {"新密码", &newPasswordEdit, true},
                 {"再输一遍", &repeatPasswordEdit, true}};
    int row = 0;
    for (const auto& b : boxes) {
        QLineEdit* edit = new QLineEdit(account);
        if (b.password)
            edit->setEchoMode(QLineEdit::Password);
        EnterMovesFocus(edit);
        accountGrid->addWidget(new QLabel(QString::fromUtf8(b.label), account), row, 0);
        accountGrid->addWidget(edit, row++, 1);
        *b.edit = edit;
    }
    changeAccountButton = PlainButton(QStringLiteral("修改"), account);
    accountGrid->addWidget(changeAccountButton, row, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refresh);
    layout->addWidget(days);
    layout->addWidget(account);
    layout->addStretch(1);

    for (QLineEdit* edit : {inSecondsEdit, outSecondsEdit, inDaysBackEdit, outDaysBackEdit})
        InstallNumberKeyFilter(edit, false);
    connect(inAutoRefreshBox, &QCheckBox::toggled, this, &SettingsTab::inAutoRefreshToggled);
    connect(outAutoRefreshBox, &QCheckBox::toggled, this, &SettingsTab::outAutoRefreshToggled);
    connect(saveRefreshButton, &QPushButton::clicked, this, &SettingsTab::saveRefreshSettings);
    connect(saveDaysBackButton, &QPushButton::clicked, this, &SettingsTab::saveDaysBack);
    connect(changeAccountButton, &QPushButton::clicked, this, &SettingsTab::changeAccount);
}

void SettingsTab::LoadMainSettings() {
    const IniFile ini(KeltraIniFileName());
    if (ini.exists()) {
        Session.InDaysBack = ini.readString(QStringLiteral("rq"), QStringLiteral("jc"), QStringLiteral("0"));
        Session.OutDaysBack = ini.readString(QStringLiteral("rq"), QStringLiteral("cc"), QStringLiteral("0"));
        inDaysBackEdit->setText(Session.InDaysBack);
        outDaysBackEdit->setText(Session.OutDaysBack);
        loadRefresh(ini, QStringLiteral("autojc"), inAutoRefreshBox, inSecondsEdit, m_links.inTimer);
        loadRefresh(ini, QStringLiteral("autocc"), outAutoRefreshBox, outSecondsEdit, m_links.outTimer);
    }
    m_links.inAuto->setChecked(m_links.inTimer->isActive());
    m_links.outAuto->setChecked(m_links.outTimer->isActive());
    showAutoBoxes();
}

void SettingsTab::showAutoBoxes() {
    m_links.inAuto->setEnabled(inAutoRefreshBox->isChecked());
    m_links.outAuto->setEnabled(outAutoRefreshBox->isChecked());
}

void SettingsTab::inAutoRefreshToggled() {
    if (inAutoRefreshBox->isChecked() && !IsInteger(inSecondsEdit->text()))
        inSecondsEdit->setText(kSecondsDefault);
}

void SettingsTab::outAutoRefreshToggled() {
    if (outAutoRefreshBox->isChecked() && !IsInteger(outSecondsEdit->text()))
        outSecondsEdit->setText(kSecondsDefault);
}

void SettingsTab::saveRefreshSettings() {
    if ((inAutoRefreshBox->isChecked() && !IsInteger(inSecondsEdit->text())) ||
        (outAutoRefreshBox->isChecked() && !IsInteger(outSecondsEdit->text())))
        return;
    IniFile ini(KeltraIniFileName());
    const bool saved =
        ini.writeBool(QStringLiteral("autojc"), QStringLiteral("enabled"), inAutoRefreshBox->isChecked()) &&
        ini.writeString(QStringLiteral("autojc"), QStringLiteral("time"), inSecondsEdit->text()) &&
        ini.writeBool(QStringLiteral("autocc"), QStringLiteral("enabled"), outAutoRefreshBox->isChecked()) &&
        ini.writeString(QStringLiteral("autocc"), QStringLiteral("time"), outSecondsEdit->text());
    // The refresh still follows the boxes for this session; the user learns it is not kept.
    if (!saved)
        warnNotSaved();
    applyRefresh(inAutoRefreshBox, inSecondsEdit, m_links.inTimer);
    applyRefresh(outAutoRefreshBox, outSecondsEdit, m_links.outTimer);
    m_links.inAuto->setChecked(inAutoRefreshBox->isChecked());
    m_links.outAuto->setChecked(outAutoRefreshBox->isChecked());
    showAutoBoxes();
}

void SettingsTab::saveDaysBack() {
    for (QLineEdit* edit : {inDaysBackEdit, outDaysBackEdit})
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
    if (!IsInteger(inDaysBackEdit->text())) {
        inform(QStringLiteral("进仓前推天数应为一整数!"));
        inDaysBackEdit->setFocus();
        return;
    }
    if (!IsInteger(outDaysBackEdit->text())) {
        inform(QStringLiteral("出仓前推天数应为一整数!"));
        outDaysBackEdit->setFocus();
        return;
    }
    IniFile ini(KeltraIniFileName());
    if (!ini.writeString(QStringLiteral("rq"), QStringLiteral("jc"), inDaysBackEdit->text()) ||
        !ini.writeString(QStringLiteral("rq"), QStringLiteral("cc"), outDaysBackEdit->text()))
        warnNotSaved();
}

void SettingsTab::changeAccount() {
    const AccountChangeInput input{oldAccountEdit->text(), oldPasswordEdit->text(), newAccountEdit->text(),
                                   newPasswordEdit->text(), repeatPasswordEdit->text()};
    QLineEdit* const boxes[] = {oldAccountEdit, oldPasswordEdit, newAccountEdit, newPasswordEdit,
                                repeatPasswordEdit};
    const auto refuse = [&boxes](const AccountRefusal& refusal) {
        inform(refusal.message);
        boxes[int(refusal.focus)]->setFocus();
    };
    if (const auto refusal = CheckAccountInput(input)) {
        refuse(*refusal);
        return;
    }
    // The server checks the old account and the new name; the password never comes to the client.
    const auto check = [&](bool apply) {
        return ChangeAccountOnServer(input.oldName, input.oldPassword, input.newName, input.newPassword,
                                     apply);
    };
    const auto refused = [&](protocol::ChangeAccountAnswer answer) {
        if (const auto refusal = OldAccountRefusal(int(answer))) {
            refuse(*refusal);
            return true;
        }
        if (answer == protocol::ChangeAccountAnswer::NameTaken) {
            inform(kAccountNameTaken);
            return true;
        }
        return false;
    };
    if (refused(check(false)))
        return;
    if (dialogs().message(kQueryCaption, kAccountConfirm, Dialogs::Icon::Question,
                          Dialogs::Buttons::OkCancel) != Dialogs::Answer::Ok)
        return;
    // Checked again as it is written: another change may have come in between.
    if (refused(check(true)))
        return;
    Session.UserCode = input.newName;
    inform(kAccountChanged);
}

} // namespace qadrex
