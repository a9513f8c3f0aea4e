#include "settingstab.h"

#include "core/checks.h"
#include "core/dialogs.h"
#include "core/inifile.h"
#include "core/session.h"
#include "editfilters.h"
#include "mainhooks.h"
#include "refreshtimer.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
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

QString accountTable() {
    return AccountTable(
        IniFile(Session.IniFileName).readString(QStringLiteral("settings"), kAccountTableKey, QString()));
}

} // namespace

TSettingsTab::TSettingsTab(const RefreshLinks& links, QWidget* parent) : QWidget(parent), m_links(links) {
    auto* refresh = new QGroupBox(this);
    auto* refreshGrid = new QGridLayout(refresh);
    CheckBox3 = new QCheckBox(QStringLiteral("进仓信息自动刷新    间隔(秒):"), refresh);
    Edit12 = new QLineEdit(refresh);
    CheckBox4 = new QCheckBox(QStringLiteral("出仓信息自动刷新    间隔(秒):"), refresh);
    Edit13 = new QLineEdit(refresh);
    BitBtn18 = PlainButton(QStringLiteral("保存设置"), refresh);
    refreshGrid->addWidget(CheckBox3, 0, 0);
    refreshGrid->addWidget(Edit12, 0, 1);
    refreshGrid->addWidget(CheckBox4, 1, 0);
    refreshGrid->addWidget(Edit13, 1, 1);
    refreshGrid->addWidget(BitBtn18, 2, 1);

    auto* days = new QGroupBox(this);
    auto* daysGrid = new QGridLayout(days);
    Edit14 = new QLineEdit(days);
    Edit15 = new QLineEdit(days);
    BitBtn19 = PlainButton(QStringLiteral("保存设置"), days);
    daysGrid->addWidget(new QLabel(QStringLiteral("进仓日期前推天数"), days), 0, 0);
    daysGrid->addWidget(Edit14, 0, 1);
    daysGrid->addWidget(new QLabel(QStringLiteral("出仓日期前推天数"), days), 1, 0);
    daysGrid->addWidget(Edit15, 1, 1);
    daysGrid->addWidget(BitBtn19, 2, 1);

    auto* account = new QGroupBox(QStringLiteral("帐号管理"), this);
    auto* accountGrid = new QGridLayout(account);
    const struct {
        const char* label;
        QLineEdit** edit;
        bool password;
    } boxes[] = {{"原帐号", &Edit16, false},
                 {"原密码", &Edit17, true},
                 {"新帐号", &Edit18, false},
                 {"新密码", &Edit19, true},
                 {"再输一遍", &Edit20, true}};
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
    Button1 = PlainButton(QStringLiteral("修改"), account);
    accountGrid->addWidget(Button1, row, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refresh);
    layout->addWidget(days);
    layout->addWidget(account);
    layout->addStretch(1);

    for (QLineEdit* edit : {Edit12, Edit13, Edit14, Edit15})
        InstallNumberKeyFilter(edit, false);
    connect(CheckBox3, &QCheckBox::toggled, this, &TSettingsTab::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TSettingsTab::CheckBox4Click);
    connect(BitBtn18, &QPushButton::clicked, this, &TSettingsTab::BitBtn18Click);
    connect(BitBtn19, &QPushButton::clicked, this, &TSettingsTab::BitBtn19Click);
    connect(Button1, &QPushButton::clicked, this, &TSettingsTab::Button1Click);
}

void TSettingsTab::LoadMainSettings() {
    const IniFile ini(KeltraIniFileName());
    if (ini.exists()) {
        Session.InDaysBack = ini.readString(QStringLiteral("rq"), QStringLiteral("jc"), QStringLiteral("0"));
        Session.OutDaysBack = ini.readString(QStringLiteral("rq"), QStringLiteral("cc"), QStringLiteral("0"));
        Edit14->setText(Session.InDaysBack);
        Edit15->setText(Session.OutDaysBack);
        loadRefresh(ini, QStringLiteral("autojc"), CheckBox3, Edit12, m_links.inTimer);
        loadRefresh(ini, QStringLiteral("autocc"), CheckBox4, Edit13, m_links.outTimer);
    }
    m_links.inAuto->setChecked(m_links.inTimer->isActive());
    m_links.outAuto->setChecked(m_links.outTimer->isActive());
    showAutoBoxes();
}

void TSettingsTab::showAutoBoxes() {
    m_links.inAuto->setEnabled(CheckBox3->isChecked());
    m_links.outAuto->setEnabled(CheckBox4->isChecked());
}

void TSettingsTab::CheckBox3Click() {
    if (CheckBox3->isChecked() && !IsInteger(Edit12->text()))
        Edit12->setText(kSecondsDefault);
}

void TSettingsTab::CheckBox4Click() {
    if (CheckBox4->isChecked() && !IsInteger(Edit13->text()))
        Edit13->setText(kSecondsDefault);
}

void TSettingsTab::BitBtn18Click() {
    if ((CheckBox3->isChecked() && !IsInteger(Edit12->text())) ||
        (CheckBox4->isChecked() && !IsInteger(Edit13->text())))
        return;
    IniFile ini(KeltraIniFileName());
    ini.writeBool(QStringLiteral("autojc"), QStringLiteral("enabled"), CheckBox3->isChecked());
    ini.writeString(QStringLiteral("autojc"), QStringLiteral("time"), Edit12->text());
    ini.writeBool(QStringLiteral("autocc"), QStringLiteral("enabled"), CheckBox4->isChecked());
    ini.writeString(QStringLiteral("autocc"), QStringLiteral("time"), Edit13->text());
    applyRefresh(CheckBox3, Edit12, m_links.inTimer);
    applyRefresh(CheckBox4, Edit13, m_links.outTimer);
    m_links.inAuto->setChecked(CheckBox3->isChecked());
    m_links.outAuto->setChecked(CheckBox4->isChecked());
    showAutoBoxes();
}

void TSettingsTab::BitBtn19Click() {
    for (QLineEdit* edit : {Edit14, Edit15})
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
    if (!IsInteger(Edit14->text())) {
        inform(QStringLiteral("进仓前推天数应为一整数!"));
        Edit14->setFocus();
        return;
    }
    if (!IsInteger(Edit15->text())) {
        inform(QStringLiteral("出仓前推天数应为一整数!"));
        Edit15->setFocus();
        return;
    }
    IniFile ini(KeltraIniFileName());
    ini.writeString(QStringLiteral("rq"), QStringLiteral("jc"), Edit14->text());
    ini.writeString(QStringLiteral("rq"), QStringLiteral("cc"), Edit15->text());
}

void TSettingsTab::Button1Click() {
    const AccountChangeInput input{Edit16->text(), Edit17->text(), Edit18->text(), Edit19->text(),
                                   Edit20->text()};
    QLineEdit* const boxes[] = {Edit16, Edit17, Edit18, Edit19, Edit20};
    const auto refuse = [&boxes](const AccountRefusal& refusal) {
        inform(refusal.message);
        boxes[int(refusal.focus)]->setFocus();
    };
    if (const auto refusal = CheckAccountInput(input)) {
        refuse(*refusal);
        return;
    }
    const QString table = accountTable();
    ClientDataSet& dt1 = rdm()->dt1;
    OpenDataSet(dt1, AccountLookupQuery(table, Session.ForwarderId));
    const QString storedName = dt1.isEmpty() ? QString() : dt1.fieldByName(QStringLiteral("ppu")).asString();
    const QString storedPassword =
        dt1.isEmpty() ? QString() : dt1.fieldByName(QStringLiteral("ppp")).asString();
    if (const auto refusal = CheckAccountRecord(input, storedName, storedPassword)) {
        refuse(*refusal);
        return;
    }
    OpenDataSet(dt1, AccountNameTakenQuery(table, input.oldName, input.newName));
    if (!dt1.isEmpty()) {
        inform(kAccountNameTaken);
        return;
    }
    if (dialogs().message(kQueryCaption, kAccountConfirm, Dialogs::Icon::Question,
                          Dialogs::Buttons::OkCancel) != Dialogs::Answer::Ok)
        return;
    ExecuteSql(dt1, AccountUpdateStatement(table, input.newName, input.newPassword, Session.ForwarderId));
    Session.UserCode = input.newName;
    inform(kAccountChanged);
}

} // namespace qadrex
