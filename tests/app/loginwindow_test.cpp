// The login window without a server: captions, messages, keys, remembered choices and the
// address and port rules of both buttons.

#include "app/login/application.h"
#include "app/login/loginwindow.h"
#include "app/login/startoptions.h"
#include "appfixture.h"
#include "core/inifile.h"
#include "core/session.h"
#include "core/system.h"
#include "server/rdm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace qadrex {
namespace {

using testing::dialogTexts;

class LoginWindowTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_window = std::make_unique<LoginWindow>();
        Session.IniFileName = m_dir.filePath(QStringLiteral("qadrex.ini"));
    }
    void TearDown() override {
        m_window.reset();
        AppTest::TearDown();
    }
    void showWindow() {
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    void fill(const QString& user, const QString& password, const QString& address, int transport) {
        m_window->userEdit->setText(user);
        m_window->passwordEdit->setText(password);
        m_window->addressEdit->setText(address);
        m_window->transportBox->setCurrentIndex(transport);
    }
    const DialogCall& lastCall() const { return m_dialogs.calls().last(); }

    std::unique_ptr<LoginWindow> m_window;
};

TEST_F(LoginWindowTest, WindowHasFixedSizeControlsAndVersionCaption) {
    showWindow();
    EXPECT_EQ(m_window->size(), QSize(362, 208));
    EXPECT_EQ(m_window->minimumSize(), m_window->maximumSize());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("系统登录(v0.01)"));
    EXPECT_EQ(m_window->passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(m_window->warehouseBox->isEditable());
    EXPECT_FALSE(m_window->transportBox->isEditable());
    ASSERT_EQ(m_window->transportBox->count(), 2);
    EXPECT_EQ(m_window->transportBox->itemText(0), u"Socket");
    EXPECT_EQ(m_window->transportBox->itemText(1), u"TCP");
    EXPECT_EQ(m_window->signInButton->text(), u"确定");
    EXPECT_EQ(m_window->cancelButton->text(), u"取消");
    EXPECT_EQ(m_window->checkUpdateButton->text(), u"检查更新");
    EXPECT_FALSE(m_window->forcedUpdateTimer.isActive());
    // Creating the window set the start-up values.
    EXPECT_EQ(Session.ProductCode, u"qadrex_q");
    EXPECT_EQ(Session.DatabaseName, u"qadrex");
    EXPECT_EQ(Session.Protocol, u"socket");
}

TEST_F(LoginWindowTest, RememberedChoicesFillTheWindowAndNeverListLast) {
    IniFile ini(Session.IniFileName);
    ini.writeString(QStringLiteral("ck"), QStringLiteral("一号库"), QString());
    ini.writeString(QStringLiteral("ck"), QStringLiteral("Last"), QString());
    ini.writeString(QStringLiteral("ck"), QStringLiteral("二号库"), QString());
    ini.writeString(QStringLiteral("last"), QStringLiteral("name"), QStringLiteral("二号库"));
    ini.writeString(QStringLiteral("last"), QStringLiteral("ip"), QStringLiteral("10.0.0.5:3000"));
    ini.writeInteger(QStringLiteral("last"), QStringLiteral("protocol"), 1);
    showWindow();
    QStringList items;
    for (int i = 0; i < m_window->warehouseBox->count(); ++i)
        items << m_window->warehouseBox->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库")}));
    EXPECT_EQ(m_window->warehouseBox->currentText(), u"二号库");
    EXPECT_EQ(m_window->addressEdit->text(), u"10.0.0.5:3000");
    EXPECT_EQ(m_window->transportBox->currentIndex(), 1);
}

TEST_F(LoginWindowTest, TypedChoicesSurviveMinimisingAndHiding) {
    IniFile ini(Session.IniFileName);
    ini.writeString(QStringLiteral("last"), QStringLiteral("ip"), QStringLiteral("10.0.0.5"));
    showWindow();
    fill(QStringLiteral("yuanhang"), QStringLiteral("secret"), QStringLiteral("192.168.1.9:211"), 1);
    m_window->warehouseBox->setEditText(QStringLiteral("三号库"));
    m_window->showMinimized();
    QCoreApplication::processEvents();
    m_window->showNormal();
    QCoreApplication::processEvents();
    m_window->hide();
    m_window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->userEdit->text(), u"yuanhang");
    EXPECT_EQ(m_window->passwordEdit->text(), u"secret");
    EXPECT_EQ(m_window->addressEdit->text(), u"192.168.1.9:211");
    EXPECT_EQ(m_window->transportBox->currentIndex(), 1);
    EXPECT_EQ(m_window->warehouseBox->currentText(), u"三号库");
}

TEST_F(LoginWindowTest, CommandLineAddressAndTransportWinOverRememberedOnes) {
    IniFile ini(Session.IniFileName);
    ini.writeString(QStringLiteral("last"), QStringLiteral("ip"), QStringLiteral("10.0.0.5"));
    ini.writeInteger(QStringLiteral("last"), QStringLiteral("protocol"), 0);
    m_window->setStartChoices(QStringLiteral("127.0.0.1:8687"), 1);
    showWindow();
    EXPECT_EQ(m_window->addressEdit->text(), u"127.0.0.1:8687");
    EXPECT_EQ(m_window->transportBox->currentIndex(), 1);
}

TEST(StartOptionsTest, ServerAndTransportArguments) {
    const struct {
        QStringList args;
        QString address;
        std::optional<int> transport;
        bool error;
    } cases[] = {
        {{}, QString(), std::nullopt, false},
        {{QStringLiteral("--server"), QStringLiteral("127.0.0.1:8687"), QStringLiteral("--transport"),
          QStringLiteral("tcp")},
         QStringLiteral("127.0.0.1:8687"),
         1,
         false},
        {{QStringLiteral("--server=host.example"), QStringLiteral("--transport=SOCKET")},
         QStringLiteral("host.example"),
         0,
         false},
        {{QStringLiteral("--transport"), QStringLiteral("supertcp")}, QString(), 1, false},
        {{QStringLiteral("--transport"), QStringLiteral("dcom")}, QString(), std::nullopt, true},
        {{QStringLiteral("--bogus")}, QString(), std::nullopt, true},
        {{QStringLiteral("stray")}, QString(), std::nullopt, true},
    };
    for (const auto& c : cases) {
        const StartOptions o = ParseStartOptions(QStringList{QStringLiteral("qadrex_q")} + c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(!o.error.isEmpty(), c.error) << o.error.toStdString();
        if (!c.error) {
            EXPECT_EQ(o.serverAddress, c.address);
            EXPECT_EQ(o.transportIndex, c.transport);
        }
    }
}

TEST(QtTranslationTest, StandardButtonsSpeakChinese) {
    testing::ensureProgramApplication();
    ASSERT_TRUE(InstallQtTranslation()) << "qtbase_zh_CN.qm is missing: install qt6-translations-l10n";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), u"确定");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), u"取消");
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), u"保存");
}

TEST_F(LoginWindowTest, ChoosingAProfileLoadsItsAddressAndTransportWhenGiven) {
    IniFile ini(Session.IniFileName);
    ini.writeString(QStringLiteral("ck"), QStringLiteral("a"), QString());
    ini.writeString(QStringLiteral("ck"), QStringLiteral("b"), QString());
    ini.writeString(QStringLiteral("a"), QStringLiteral("ip"), QStringLiteral("10.1.1.1"));
    ini.writeInteger(QStringLiteral("a"), QStringLiteral("protocol"), 1);
    ini.writeString(QStringLiteral("b"), QStringLiteral("ip"), QStringLiteral("10.2.2.2"));
    showWindow();
    m_window->warehouseBox->setCurrentIndex(0);
    Q_EMIT m_window->warehouseBox->textActivated(QStringLiteral("a"));
    EXPECT_EQ(m_window->addressEdit->text(), u"10.1.1.1");
    EXPECT_EQ(m_window->transportBox->currentIndex(), 1);
    // Profile b has no transport: the current one stays.
    m_window->warehouseBox->setCurrentIndex(1);
    Q_EMIT m_window->warehouseBox->textActivated(QStringLiteral("b"));
    EXPECT_EQ(m_window->addressEdit->text(), u"10.2.2.2");
    EXPECT_EQ(m_window->transportBox->currentIndex(), 1);
    // An unknown profile typed by hand clears the address.
    m_window->warehouseBox->setEditText(QStringLiteral("c"));
    m_window->warehouseChanged();
    EXPECT_EQ(m_window->addressEdit->text(), QString());
}

TEST_F(LoginWindowTest, ChoosingAProfileWithoutSettingsFileCreatesIt) {
    showWindow();
    ASSERT_FALSE(QFile::exists(Session.IniFileName));
    m_window->addressEdit->setText(QStringLiteral("10.0.0.9"));
    m_window->warehouseBox->setEditText(QStringLiteral("新库"));
    m_window->warehouseChanged();
    EXPECT_TRUE(QFile::exists(Session.IniFileName));
    EXPECT_EQ(m_window->addressEdit->text(), QString());
}

TEST_F(LoginWindowTest, EnterMovesTheFocusDownAndSignsInFromTheAddress) {
    showWindow();
    const QList<QWidget*> order{m_window->userEdit, m_window->passwordEdit, m_window->warehouseBox,
                                m_window->transportBox, m_window->addressEdit};
    order.first()->setFocus();
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(order[i], Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::focusWidget(), m_window->addressEdit);
    EXPECT_TRUE(m_dialogs.calls().isEmpty());
    // Enter in the address box presses the sign-in button, which asks for the user first.
    QTest::keyClick(m_window->addressEdit, Qt::Key_Enter);
    ASSERT_EQ(dialogTexts(m_dialogs), QStringList{QStringLiteral("请输入用户名!")});
    EXPECT_EQ(QApplication::focusWidget(), m_window->userEdit);
}

struct MessageCase {
    const char* user;
    const char* address;
    const char16_t* text;
    const char16_t* caption; // nullptr: the application title
    Dialogs::Icon icon;
    const char* focus;
};

TEST_F(LoginWindowTest, SignInButtonMessages) {
    const MessageCase cases[] = {
        {"", "10.0.0.5", u"请输入用户名!", u"凯特拉仓储查询版", Dialogs::Icon::Warning, "userEdit"},
        {"  ", "10.0.0.5", u"请输入用户名!", u"凯特拉仓储查询版", Dialogs::Icon::Warning, "userEdit"},
        {"user", "", u"请输入IP地址!", nullptr, Dialogs::Icon::Information, "addressEdit"},
        {"user", "no-such-host.invalid", u"错误的IP或不能识别的域名!", u"凯特拉仓储查询版",
         Dialogs::Icon::Warning, nullptr},
        {"user", "300.1.1.1:211", u"错误的IP或不能识别的域名!", u"凯特拉仓储查询版", Dialogs::Icon::Warning,
         nullptr},
        // A password is missing: sign-in refuses before any connection is made.
        {"user", "127.0.0.1", u"请输入用户名或密码!", nullptr, Dialogs::Icon::Information, "passwordEdit"},
    };
    showWindow();
    for (const MessageCase& c : cases) {
        m_dialogs.clearCalls();
        fill(QString::fromUtf8(c.user), QString(), QString::fromUtf8(c.address), 0);
        m_window->checkUpdateButton->setFocus();
        m_window->signInClicked();
        ASSERT_EQ(m_dialogs.calls().size(), 1) << c.address;
        EXPECT_EQ(lastCall().text, QString::fromUtf16(c.text));
        EXPECT_EQ(lastCall().caption, c.caption ? QString::fromUtf16(c.caption) : ApplicationTitle());
        EXPECT_EQ(lastCall().icon, c.icon);
        if (c.focus) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.address;
        }
        EXPECT_TRUE(m_window->signInButton->isEnabled());
        EXPECT_EQ(rdm(), nullptr);
    }
}

struct PortCase {
    const char* address;
    int transport;
    int previousPort;
    const char* expectedAddress;
    int expectedPort;
    const char* expectedProtocol;
};

TEST_F(LoginWindowTest, SignInButtonAddressAndPort) {
    const PortCase cases[] = {
        {"10.0.0.5:3000", 1, 0, "10.0.0.5", 3000, "supertcp"},
        {"10.0.0.5", 1, 0, "10.0.0.5", 8687, "supertcp"},
        {"10.0.0.5", 0, 0, "10.0.0.5", 0, "socket"},
        {"10.0.0.5", 0, 4000, "10.0.0.5", 4000, "socket"},
        {"10.0.0.5:3000", 0, 0, "10.0.0.5", 3000, "socket"},
        {"localhost:99", 1, 0, "127.0.0.1", 99, "supertcp"},
    };
    showWindow();
    for (const PortCase& c : cases) {
        Session.ServerPort = c.previousPort;
        fill(QStringLiteral("user"), QString(), QString::fromUtf8(c.address), c.transport);
        m_window->signInClicked();
        EXPECT_EQ(Session.ServerAddress, QString::fromUtf8(c.expectedAddress)) << c.address;
        EXPECT_EQ(Session.ServerPort, c.expectedPort) << c.address;
        EXPECT_EQ(Session.Protocol, QString::fromUtf8(c.expectedProtocol)) << c.address;
        EXPECT_EQ(IsSuperTcp, c.transport == 1);
    }
    // The socket connection itself puts 211 in place of a port of 0 or above 7000.
    EXPECT_EQ(CorrectedSocketPort(0), 211);
    EXPECT_EQ(CorrectedSocketPort(7001), 211);
    EXPECT_EQ(CorrectedSocketPort(4000), 4000);
}

TEST_F(LoginWindowTest, NonNumericPortReachesTheExceptionReporter) {
    showWindow();
    fill(QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("10.0.0.5:abc"), 1);
    // Through the event loop, as a key press, so the application's handler sees the error.
    QTest::keyClick(m_window->addressEdit, Qt::Key_Return);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_TRUE(lastCall().text.startsWith(QStringLiteral("系统发生了不可预料的错误,错误代码：")));
    EXPECT_TRUE(lastCall().text.contains(QStringLiteral("(EConvertError)"))) << lastCall().text.toStdString();
    EXPECT_EQ(lastCall().icon, Dialogs::Icon::Error);
    EXPECT_TRUE(m_window->signInButton->isEnabled());
}

TEST_F(LoginWindowTest, UpdateCheckButtonAddressRules) {
    showWindow();
    m_window->addressEdit->setText(QStringLiteral("no-such-host.invalid"));
    m_window->checkUpdateClicked();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(lastCall().text, u"请输入一个合法的IP!");
    EXPECT_EQ(lastCall().caption, ApplicationTitle());
    EXPECT_EQ(lastCall().icon, Dialogs::Icon::Warning);
    // A port typed with a bad host is taken before the host is checked; TCP without a port keeps it.
    m_window->addressEdit->setText(QStringLiteral("999.0.0.1:1234"));
    m_window->checkUpdateClicked();
    EXPECT_EQ(Session.ServerPort, 1234);
    EXPECT_TRUE(Session.ServerAddress.isEmpty());
}

TEST_F(LoginWindowTest, UrgentUpdateNoticeArmsTheUpdateTimer) {
    showWindow();
    m_window->OnSendMessage(QStringLiteral("服务器"), QStringLiteral("qadrex_q|9.9|1"), false);
    EXPECT_TRUE(m_window->forcedUpdateTimer.isActive());
    EXPECT_EQ(m_window->forcedUpdateTimer.interval(), 120000);
    // An ordinary message is only shown.
    m_window->forcedUpdateTimer.stop();
    m_dialogs.clearCalls();
    m_window->OnSendMessage(QStringLiteral("张三"), QStringLiteral("a|b|c"), true);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(lastCall().text, QStringLiteral("收到来自张三的私人消息:\na|b|c"));
    EXPECT_FALSE(m_window->forcedUpdateTimer.isActive());
}

TEST_F(LoginWindowTest, UpdateTimerTickWithoutConnectionKeepsTheProgram) {
    showWindow();
    m_window->forcedUpdateTimer.start(1);
    // The tick stops the timer; with nothing downloaded the program must not end.
    ASSERT_TRUE(testing::processEventsUntil([&] { return !m_window->forcedUpdateTimer.isActive(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(m_window->isVisible());
}

} // namespace
} // namespace qadrex
