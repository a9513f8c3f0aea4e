// Sign-in end to end against a real appserver: the demo accounts, the failure table, the
// forwarder list and the version gate, and the login window around it.

#include "app/login/loginwindow.h"
#include "app/signin/signin.h"
#include "appfixture.h"
#include "core/inifile.h"
#include "core/session.h"
#include "core/system.h"
#include "server/lookups.h"
#include "server/rdm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qadrex {
namespace {

using testing::AppServer;
using testing::dialogTexts;

const QString kUser = QStringLiteral("yuanhang");
const QString kPassword = QStringLiteral("Yh2024demo");

class SignInTest : public testing::AppTest {
protected:
    // Session as the login window leaves it just before SignIn.
    void prepare(const AppServer& server, bool superTcp = false) {
        testing::prepareSession(server, superTcp);
        Session.DatabaseName = QStringLiteral("qadrex");
        Session.FileVersion = QStringLiteral("1.0.0.1");
        Session.UserName.clear();
    }
};

TEST_F(SignInTest, DemoAccountSignsInOverBothTransports) {
    for (const bool superTcp : {false, true}) {
        AppServer server(QStringLiteral("sql"));
        prepare(server, superTcp);
        SysParams.clear();
        ASSERT_TRUE(SignIn(kUser, kPassword)) << dialogTexts(m_dialogs).join(u'|').toStdString();
        EXPECT_TRUE(m_dialogs.calls().isEmpty());
        ASSERT_NE(rdm(), nullptr);
        EXPECT_EQ(Session.ForwarderName, u"上海远航国际货运代理有限公司");
        EXPECT_EQ(Session.UserName, Session.ForwarderName);
        EXPECT_EQ(Session.UserCode, Session.ForwarderCode);
        EXPECT_GT(Session.ForwarderId, 0);
        EXPECT_EQ(Session.SessionTitle,
                  QStringLiteral("仓储管理(查询端)^(上海远航国际货运代理有限公司)^(1.0.0.1)"));
        ASSERT_EQ(Session.ForwarderIds.size(), 3);
        EXPECT_EQ(Session.ForwarderIds.first(), Session.ForwarderId);
        EXPECT_EQ(Session.ForwarderNames.size(), 3);
        EXPECT_TRUE(Session.ForwarderNames.contains(QStringLiteral("远航货代宁波分公司")));
        EXPECT_EQ(SysParams, QStringList{QStringLiteral("rsql_allxhzt=是")});
        EXPECT_EQ(SysParams.valueOf(QStringLiteral("rsql_allxhzt")), u"是");
        // The lookups work on the same connection.
        EXPECT_EQ(IsoText(QStringLiteral("cc")), u"KTL/QR-7.5-03");
        EXPECT_EQ(NextIsoNumber(QStringLiteral("cc")), u"CC0000042");
        SaveIsoNumber(QStringLiteral("cc"), QStringLiteral("0000042"));
        EXPECT_EQ(NextIsoNumber(QStringLiteral("cc")), u"CC0000043");
        EXPECT_EQ(NextIsoNumber(QStringLiteral("zz")), u"ZZ0000001");
        EXPECT_EQ(IsoText(QStringLiteral("none")), QString());
        EXPECT_EQ(PortCode(QString()), QString());
        EXPECT_EQ(PictureCount(-1, 1), 0);
        EndSession();
        FreeRdm();
    }
}

TEST_F(SignInTest, FailureTable) {
    AppServer server(QStringLiteral("provider"));
    struct Case {
        QString user, password, text;
        Dialogs::Icon icon;
    };
    const Case cases[] = {
        {kUser, QString(), QStringLiteral("请输入用户名或密码!"), Dialogs::Icon::Information},
        {QStringLiteral("nobody"), kPassword, QStringLiteral("您输入的人员不存在!"), Dialogs::Icon::Warning},
        // Passwords compare exactly, letter case included.
        {kUser, QStringLiteral("yh2024demo"), QStringLiteral("您输入的密码不正确!"), Dialogs::Icon::Warning},
        {kUser, QStringLiteral("YH2024DEMO"), QStringLiteral("您输入的密码不正确!"), Dialogs::Icon::Warning},
    };
    for (const Case& c : cases) {
        prepare(server);
        m_dialogs.clearCalls();
        EXPECT_FALSE(SignIn(c.user, c.password));
        ASSERT_EQ(m_dialogs.calls().size(), 1) << c.text.toStdString();
        EXPECT_EQ(m_dialogs.calls()[0].text, c.text);
        EXPECT_EQ(m_dialogs.calls()[0].caption, ApplicationTitle());
        EXPECT_EQ(m_dialogs.calls()[0].icon, c.icon);
        EXPECT_EQ(rdm(), nullptr) << c.text.toStdString();
    }
    // The provider server signs in too.
    prepare(server);
    EXPECT_TRUE(SignIn(QStringLiteral("haitong"), QStringLiteral("Ht-5678")));
    EXPECT_EQ(Session.ForwarderIds.size(), 2);
}

TEST_F(SignInTest, ConnectionFailureShowsTheConnectionsMessage) {
    AppServer server(QStringLiteral("sql"));
    prepare(server);
    server.stop();
    EXPECT_FALSE(SignIn(kUser, kPassword));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(rdm(), nullptr);
}

TEST_F(SignInTest, ApostropheInAccountNameAndNoSubForwarderTable) {
    AppServer server(QStringLiteral("sql"));
    execute(server, QStringLiteral(
                        "insert into wlh(dm,mc,ppu,ppp) values('OB','O''Brien Freight','o''brien','Pw''1')"));
    execute(server, QStringLiteral("drop table wlhcx"));
    prepare(server);
    ASSERT_TRUE(SignIn(QStringLiteral("o'brien"), QStringLiteral("Pw'1")))
        << dialogTexts(m_dialogs).join(u'|').toStdString();
    EXPECT_EQ(Session.ForwarderName, u"O'Brien Freight");
    EXPECT_EQ(Session.ForwarderIds, QList<int>{Session.ForwarderId});
    EXPECT_EQ(Session.ForwarderNames, QStringList{QStringLiteral("O'Brien Freight")});
}

TEST_F(SignInTest, VersionGate) {
    struct Case {
        QString policy, allowed;
        bool signedIn;
        QStringList texts;
    };
    // Our version shows as "0.01". The update table is empty, so the reminder has nothing to ask.
    const Case cases[] = {
        {QStringLiteral("提醒^拒绝登录"),
         QStringLiteral("0.02^0.03"),
         false,
         {QStringLiteral("您当前的版本被服务器拒绝登录!")}},
        {QStringLiteral("提醒^拒绝登录"), QStringLiteral("0.02^0.01"), true, {}},
        {QStringLiteral("提醒^"), QStringLiteral("0.02^0.03"), true, {}},
    };
    for (const Case& c : cases) {
        AppServer server(QStringLiteral("sql"), {QStringLiteral("--version-policy"), c.policy,
                                                 QStringLiteral("--allowed-versions"), c.allowed});
        prepare(server);
        m_dialogs.clearCalls();
        m_dialogs.pushAnswer(Dialogs::Answer::Cancel);
        EXPECT_EQ(SignIn(kUser, kPassword), c.signedIn) << c.policy.toStdString() << c.allowed.toStdString();
        EXPECT_EQ(dialogTexts(m_dialogs), c.texts);
        EXPECT_EQ(rdm() != nullptr, c.signedIn);
        if (!c.signedIn) {
            EXPECT_EQ(m_dialogs.calls().last().icon, Dialogs::Icon::Warning);
        }
        EndSession();
        FreeRdm();
        Session.RefuseOtherVersions = false;
    }
}

TEST_F(SignInTest, LoginWindowSignsInSavesChoicesAndComesBackFilled) {
    AppServer server(QStringLiteral("sql"));
    LoginWindow window;
    Session.IniFileName = m_dir.filePath(QStringLiteral("qadrex.ini"));
    bool loginVisibleMeanwhile = true;
    QString warehouse;
    LoginWindow::setMainWindowFactory([&](QWidget* login) {
        loginVisibleMeanwhile = login->isVisible();
        warehouse = Session.Warehouse;
        EXPECT_NE(rdm(), nullptr);
    });
    window.show();
    window.userEdit->setText(kUser);
    window.passwordEdit->setText(QStringLiteral(" ") + kPassword);
    window.warehouseBox->setEditText(QStringLiteral("远航一号库"));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.superTcpPort());
    window.addressEdit->setText(address);
    window.transportBox->setCurrentIndex(1);
    window.signInClicked();
    LoginWindow::setMainWindowFactory({});

    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogTexts(m_dialogs).join(u'|').toStdString();
    EXPECT_FALSE(loginVisibleMeanwhile);
    EXPECT_EQ(warehouse, u"远航一号库");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rdm(), nullptr);
    EXPECT_EQ(window.userEdit->text(), kUser);
    EXPECT_EQ(window.passwordEdit->text(), QStringLiteral(" ") + kPassword);
    EXPECT_EQ(window.addressEdit->text(), address);
    EXPECT_EQ(window.warehouseBox->currentText(), u"远航一号库");
    EXPECT_EQ(window.transportBox->currentIndex(), 1);
    EXPECT_TRUE(window.signInButton->isEnabled());

    const IniFile ini(Session.IniFileName);
    EXPECT_EQ(ini.readString(QStringLiteral("last"), QStringLiteral("name"), QString()), u"远航一号库");
    EXPECT_EQ(ini.readString(QStringLiteral("last"), QStringLiteral("ip"), QString()), address);
    EXPECT_EQ(ini.readInteger(QStringLiteral("last"), QStringLiteral("protocol"), 0), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("远航一号库"), QStringLiteral("ip"), QString()), address);
    EXPECT_EQ(ini.readInteger(QStringLiteral("远航一号库"), QStringLiteral("protocol"), 0), 1);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("ck"), QStringLiteral("远航一号库")));

    // A wrong password afterwards leaves the focus in the password box.
    window.activateWindow();
    window.passwordEdit->setText(QStringLiteral("wrong"));
    window.signInClicked();
    EXPECT_EQ(dialogTexts(m_dialogs), QStringList{QStringLiteral("您输入的密码不正确!")});
    EXPECT_EQ(window.focusWidget(), window.passwordEdit);
}

} // namespace
} // namespace qadrex
