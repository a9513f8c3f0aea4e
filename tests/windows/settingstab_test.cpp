// The 设置 tab end to end: keltra.ini, the refresh timers, days back and the account change.

#include "appserver/demo/demodatabase.h"
#include "core/inifile.h"
#include "core/session.h"
#include "mainfixture.h"
#include "server/rdm.h"
#include "windows/main/editfilters.h"
#include "windows/main/intab.h"
#include "windows/main/mainhooks.h"
#include "windows/main/outtab.h"
#include "windows/main/refreshtimer.h"
#include "windows/main/settingstab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace qadrex {
namespace {

using testing::MainWindowTest;

TEST(NumberKeyFilterTest, KeepsDigitsAndControlKeysOnly) {
    const struct {
        char16_t ch;
        bool plain;
        bool withPoint;
    } cases[] = {{u'0', true, true},   {u'9', true, true},    {u'.', false, true},  {u'-', false, false},
                 {8, true, true},      {13, true, true},      {27, true, true},     {6, true, true},
                 {u' ', true, true},   {u'%', true, true},    {u'\'', true, true},  {u'a', false, false},
                 {u'@', false, false}, {u'数', false, false}, {u'+', false, false}, {1, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptsNumberKey(QChar(c.ch), false), c.plain) << int(c.ch);
        EXPECT_EQ(AcceptsNumberKey(QChar(c.ch), true), c.withPoint) << int(c.ch);
    }
}

TEST(RefreshTimerTest, ZeroSecondsStaysOnWithoutFiring) {
    testing::ensureApplication();
    RefreshTimer timer;
    timer.setSeconds(0);
    timer.start();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 0);
    int ticks = 0;
    QObject::connect(&timer, &RefreshTimer::timeout, [&ticks] { ++ticks; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
    timer.setSeconds(30);
    EXPECT_EQ(timer.interval(), 30000);
}

TEST_F(MainWindowTest, BadRefreshTimeFallsBackToSixtySecondsAndTheWindowOpens) {
    writeKeltraIni("[rq]\njc=3\ncc=x\n[autojc]\nenabled=1\ntime=1.5\n[autocc]\nenabled=0\ntime=20\n");
    MainWindow& w = open();
    EXPECT_TRUE(w.inListTimer->isActive());
    EXPECT_EQ(w.inListTimer->interval(), 60000);
    EXPECT_EQ(w.settingsTab->inSecondsEdit->text(), u"60");
    EXPECT_TRUE(w.inTab->autoRefreshBox->isChecked());
    EXPECT_TRUE(w.inTab->autoRefreshBox->isEnabled());
    EXPECT_FALSE(w.outListTimer->isActive());
    EXPECT_FALSE(w.outTab->autoRefreshBox->isEnabled());
    EXPECT_EQ(Session.InDaysBack, u"3");
    EXPECT_EQ(w.settingsTab->inDaysBackEdit->text(), u"3");
    EXPECT_EQ(w.inTab->fromDate->date(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(w.outTab->fromDate->date(), QDate::currentDate())
        << "a days value that is no integer means today";
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
}

TEST_F(MainWindowTest, SavingRefreshSettingsStartsAndStopsTheTimers) {
    MainWindow& w = open();
    SettingsTab& s = *w.settingsTab;
    w.tabs->setCurrentIndex(2);
    s.inSecondsEdit->clear();
    s.inAutoRefreshBox->setChecked(true);
    EXPECT_EQ(s.inSecondsEdit->text(), u"60") << "ticking a box without seconds puts 60";
    s.inSecondsEdit->setText(QStringLiteral("30"));
    s.saveRefreshButton->click();
    EXPECT_TRUE(w.inListTimer->isActive());
    EXPECT_EQ(w.inListTimer->interval(), 30000);
    EXPECT_TRUE(w.inTab->autoRefreshBox->isChecked());
    EXPECT_TRUE(w.inTab->autoRefreshBox->isEnabled());
    IniFile ini(KeltraIniFileName());
    EXPECT_EQ(ini.readString(QStringLiteral("autojc"), QStringLiteral("enabled"), {}), u"1");
    EXPECT_EQ(ini.readString(QStringLiteral("autojc"), QStringLiteral("time"), {}), u"30");
    EXPECT_EQ(ini.readString(QStringLiteral("autocc"), QStringLiteral("enabled"), {}), u"0");

    // The 进仓 tab's box stops and starts the timer directly.
    w.inTab->autoRefreshBox->setChecked(false);
    EXPECT_FALSE(w.inListTimer->isActive());
    w.inTab->autoRefreshBox->setChecked(true);
    EXPECT_TRUE(w.inListTimer->isActive());

    // Invalid seconds are refused silently: nothing written, nothing changed.
    s.outAutoRefreshBox->setChecked(true);
    s.outSecondsEdit->setText(QStringLiteral("x"));
    s.saveRefreshButton->click();
    EXPECT_EQ(ini.readString(QStringLiteral("autocc"), QStringLiteral("enabled"), {}), u"0");
    EXPECT_FALSE(w.outListTimer->isActive());
    EXPECT_TRUE(m_dialogs.calls().isEmpty());

    s.outAutoRefreshBox->setChecked(false);
    s.inAutoRefreshBox->setChecked(false);
    s.saveRefreshButton->click();
    EXPECT_FALSE(w.inListTimer->isActive());
    EXPECT_FALSE(w.inTab->autoRefreshBox->isChecked());
    EXPECT_FALSE(w.inTab->autoRefreshBox->isEnabled());
}

TEST_F(MainWindowTest, SavingDaysChecksBothBoxes) {
    MainWindow& w = open();
    SettingsTab& s = *w.settingsTab;
    const struct {
        QString in, out, message, storedIn;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("1"), QStringLiteral("进仓前推天数应为一整数!"), QString()},
        {QStringLiteral("2"), QStringLiteral("1.5"), QStringLiteral("出仓前推天数应为一整数!"), QString()},
        {QStringLiteral("  "), QStringLiteral("7"), QString(), QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        m_dialogs.clearCalls();
        s.inDaysBackEdit->setText(c.in);
        s.outDaysBackEdit->setText(c.out);
        s.saveDaysBackButton->click();
        const IniFile ini(KeltraIniFileName());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_dialogs.calls().isEmpty());
            EXPECT_EQ(ini.readString(QStringLiteral("rq"), QStringLiteral("jc"), {}), c.storedIn);
            EXPECT_EQ(ini.readString(QStringLiteral("rq"), QStringLiteral("cc"), {}), c.out);
        } else {
            ASSERT_EQ(m_dialogs.calls().size(), 1);
            const DialogCall& call = m_dialogs.calls()[0];
            EXPECT_EQ(call.caption, kQueryCaption);
            EXPECT_EQ(call.text, c.message);
            EXPECT_EQ(call.icon, Dialogs::Icon::Information);
            EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
            EXPECT_FALSE(ini.exists());
        }
    }
    EXPECT_EQ(w.inTab->fromDate->date(), QDate::currentDate()) << "days take effect at the next opening";
}

TEST_F(MainWindowTest, SettingsThatCannotBeSavedSaySo) {
    MainWindow& w = open();
    SettingsTab& s = *w.settingsTab;
    // The settings folder turned into a link: it is not used, and both saves say so.
    const QString folder = m_tmp.filePath(QStringLiteral("qadrex"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    for (QPushButton* save : {s.saveRefreshButton, s.saveDaysBackButton}) {
        m_dialogs.clearCalls();
        s.inDaysBackEdit->setText(QStringLiteral("3"));
        save->click();
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        const DialogCall& call = m_dialogs.calls()[0];
        EXPECT_EQ(call.caption, kQueryCaption);
        EXPECT_TRUE(call.text.startsWith(QStringLiteral("设置保存失败,不能写入") + folder))
            << call.text.toStdString();
        EXPECT_EQ(call.icon, Dialogs::Icon::Warning);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(MainWindowTest, AccountChangeRefusalsAndChangeTakeEffectAtNextSignIn) {
    // Its own server: the change writes the account table.
    testing::AppServer server(QStringLiteral("sql"));
    ASSERT_TRUE(signIn(server, testing::kDemoUser, testing::kDemoPassword));
    const QString otherUser = demo::demoAccounts().at(1).user;
    MainWindow& w = open();
    SettingsTab& s = *w.settingsTab;
    w.tabs->setCurrentIndex(2);
    QApplication::setActiveWindow(&w);

    const QString newUser = QStringLiteral("yuanhang_new");
    const QString newPassword = QStringLiteral("It's-new9");
    const struct {
        QString oldName, oldPassword, newName, newPassword, repeated, message;
        QLineEdit* focus;
    } refusals[] = {
        {{},
         testing::kDemoPassword,
         newUser,
         newPassword,
         newPassword,
         QStringLiteral("请输入原帐号!"),
         s.oldAccountEdit},
        {testing::kDemoUser,
         testing::kDemoPassword,
         {},
         newPassword,
         newPassword,
         QStringLiteral("请输入新的帐号!"),
         s.newAccountEdit},
        {testing::kDemoUser, testing::kDemoPassword, newUser, newPassword, QStringLiteral("x"),
         QStringLiteral("新的密码不一致!"), s.newPasswordEdit},
        {QStringLiteral("someone"), testing::kDemoPassword, newUser, newPassword, newPassword,
         QStringLiteral("原帐号输入错误!"), s.oldAccountEdit},
        {testing::kDemoUser, testing::kDemoPassword.toLower(), newUser, newPassword, newPassword,
         QStringLiteral("原密码输入错误!"), s.oldPasswordEdit},
        {testing::kDemoUser.toUpper(), testing::kDemoPassword, otherUser, newPassword, newPassword,
         QStringLiteral("该帐号已被使用!"), nullptr},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message.toStdString());
        m_dialogs.clearCalls();
        s.oldAccountEdit->setText(r.oldName);
        s.oldPasswordEdit->setText(r.oldPassword);
        s.newAccountEdit->setText(r.newName);
        s.newPasswordEdit->setText(r.newPassword);
        s.repeatPasswordEdit->setText(r.repeated);
        s.changeAccountButton->click();
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        const DialogCall& call = m_dialogs.calls()[0];
        EXPECT_EQ(call.caption, kQueryCaption);
        EXPECT_EQ(call.text, r.message);
        EXPECT_EQ(call.icon, Dialogs::Icon::Information);
        EXPECT_EQ(call.buttons, Dialogs::Buttons::Ok);
        if (r.focus) {
            EXPECT_TRUE(r.focus->hasFocus());
        }
    }

    // Keeping one's own name passes the "already used" check; Cancel changes nothing.
    s.oldAccountEdit->setText(testing::kDemoUser);
    s.oldPasswordEdit->setText(testing::kDemoPassword);
    s.newAccountEdit->setText(testing::kDemoUser);
    s.newPasswordEdit->setText(testing::kDemoPassword);
    s.repeatPasswordEdit->setText(testing::kDemoPassword);
    m_dialogs.clearCalls();
    m_dialogs.pushAnswer(Dialogs::Answer::Cancel);
    s.changeAccountButton->click();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].text, u"真的要进行帐号密码更改吗?");
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Question);
    EXPECT_EQ(m_dialogs.calls()[0].buttons, Dialogs::Buttons::OkCancel);

    s.newAccountEdit->setText(newUser);
    s.newPasswordEdit->setText(newPassword);
    s.repeatPasswordEdit->setText(newPassword);
    m_dialogs.clearCalls();
    m_dialogs.pushAnswer(Dialogs::Answer::Ok);
    s.changeAccountButton->click();
    ASSERT_EQ(m_dialogs.calls().size(), 2);
    EXPECT_EQ(m_dialogs.calls()[1].text, u"帐号密码更改完毕!");
    EXPECT_EQ(m_dialogs.calls()[1].icon, Dialogs::Icon::Information);
    EXPECT_EQ(Session.UserCode, newUser);
    w.close();
    m_window.reset();

    m_dialogs.clearCalls();
    EXPECT_FALSE(signIn(server, testing::kDemoUser, testing::kDemoPassword)) << "the old account is gone";
    EXPECT_FALSE(m_dialogs.calls().isEmpty());
    EXPECT_TRUE(signIn(server, newUser, newPassword)) << messages().join(u'|').toStdString();
}

} // namespace
} // namespace qadrex
