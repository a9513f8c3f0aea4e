#include "loginwindow.h"

#include "app/signin/signin.h"
#include "app/update/versionpolicy.h"
#include "core/checks.h"
#include "core/dialogs.h"
#include "core/inifile.h"
#include "core/network.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "protocol/errors.h"
#include "server/rdm.h"
#include "widgets/errorreport.h"
#include "widgets/helpkey.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace qadrex {

namespace {

LoginWindow::MainWindowFactory& mainWindowFactory() {
    static LoginWindow::MainWindowFactory factory;
    return factory;
}

bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The sign-in button is usable again however the sign-in ends.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* w) : m_w(w) { m_w->setEnabled(false); }
    ~DisabledWhile() { m_w->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* m_w;
};

int portOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return port;
}

} // namespace

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent) {
    ApplyStartupValues();
    setObjectName(QStringLiteral("loginWindow"));
    buildControls();
    setFixedSize(362, 208);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    forcedUpdateTimer.setObjectName(QStringLiteral("forcedUpdateTimer"));
    forcedUpdateTimer.setSingleShot(false);
    connect(&forcedUpdateTimer, &QTimer::timeout, this, &LoginWindow::onForcedUpdateTimer);
    connect(signInButton, &QPushButton::clicked, this, &LoginWindow::signInClicked);
    connect(cancelButton, &QPushButton::clicked, this, [] { QCoreApplication::quit(); });
    connect(checkUpdateButton, &QPushButton::clicked, this, &LoginWindow::checkUpdateClicked);
    // Only the user's own choices load a profile, not the window filling the box.
    connect(warehouseBox, &QComboBox::textActivated, this, &LoginWindow::warehouseChanged);
    connect(warehouseBox->lineEdit(), &QLineEdit::textEdited, this, &LoginWindow::warehouseChanged);
    for (QWidget* w : {static_cast<QWidget*>(userEdit), static_cast<QWidget*>(passwordEdit),
                       static_cast<QWidget*>(warehouseBox), static_cast<QWidget*>(transportBox),
                       static_cast<QWidget*>(addressEdit)})
        w->installEventFilter(this);

    RegisterKeEventsHandler(this);
    InstallServerLinkUi(this);
    InstallHelpKey(this, QStringLiteral("frmlogin"));
    // A new supertcp login asks for the version policy again.
    SetVersionPolicyCheck(&CheckVersionPolicy);
}

LoginWindow::~LoginWindow() {
    if (&keEventsHandler() == this)
        RegisterKeEventsHandler(nullptr);
}

void LoginWindow::setMainWindowFactory(MainWindowFactory factory) {
    mainWindowFactory() = std::move(factory);
}

void LoginWindow::buildControls() {
    const auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, 56, 22);
        return l;
    };
    logoImage = new QLabel(this);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setGeometry(12, 14, 48, 48);
    logoImage->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    constexpr int lx = 72, ex = 136, ew = 210, h = 22;
    userLabel = label("userLabel", QStringLiteral("用户"), lx, 10);
    userEdit = new QLineEdit(this);
    userEdit->setGeometry(ex, 10, ew, h);
    passwordLabel = label("passwordLabel", QStringLiteral("密码"), lx, 36);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setGeometry(ex, 36, ew, h);
    warehouseLabel = label("warehouseLabel", QStringLiteral("仓库"), lx, 62);
    warehouseBox = new QComboBox(this);
    warehouseBox->setEditable(true);
    warehouseBox->setInsertPolicy(QComboBox::NoInsert);
    warehouseBox->setGeometry(ex, 62, ew, h);
    transportLabel = label("transportLabel", QStringLiteral("连接方式"), lx, 88);
    transportBox = new QComboBox(this);
    transportBox->addItems({QStringLiteral("Socket"), QStringLiteral("TCP")});
    transportBox->setGeometry(ex, 88, ew, h);
    addressLabel = label("addressLabel", QStringLiteral("IP地址"), lx, 114);
    addressEdit = new QLineEdit(this);
    addressEdit->setGeometry(ex, 114, ew, h);

    signInButton = new QPushButton(QStringLiteral("确定"), this);
    signInButton->setGeometry(72, 146, 80, 26);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setGeometry(166, 146, 80, 26);
    checkUpdateButton = new QPushButton(QStringLiteral("检查更新"), this);
    checkUpdateButton->setGeometry(260, 146, 86, 26);
    separatorLine = new QFrame(this);
    separatorLine->setFrameShape(QFrame::HLine);
    separatorLine->setFrameShadow(QFrame::Sunken);
    separatorLine->setGeometry(8, 180, 346, 2);
    supportLabel = new QLabel(QStringLiteral("凯特拉物流软件  客服电话:") + supportContacts().phone, this);
    supportLabel->setGeometry(8, 184, 346, 20);
    supportLabel->setAlignment(Qt::AlignCenter);

    userEdit->setObjectName(QStringLiteral("userEdit"));
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    warehouseBox->setObjectName(QStringLiteral("warehouseBox"));
    transportBox->setObjectName(QStringLiteral("transportBox"));
    signInButton->setObjectName(QStringLiteral("signInButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    checkUpdateButton->setObjectName(QStringLiteral("checkUpdateButton"));
    separatorLine->setObjectName(QStringLiteral("separatorLine"));
    supportLabel->setObjectName(QStringLiteral("supportLabel"));

    // Tab order follows the window from top to bottom; Enter walks the same way.
    setTabOrder(userEdit, passwordEdit);
    setTabOrder(passwordEdit, warehouseBox);
    setTabOrder(warehouseBox, transportBox);
    setTabOrder(transportBox, addressEdit);
    setTabOrder(addressEdit, signInButton);
    setTabOrder(signInButton, cancelButton);
    setTabOrder(cancelButton, checkUpdateButton);
}

void LoginWindow::setStartChoices(const QString& address, std::optional<int> transportIndex) {
    m_startAddress = address;
    m_startTransport = transportIndex;
}

void LoginWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing loads: a restore from minimised or the return from the main window
    // must keep what the user typed.
    if (m_choicesLoaded)
        return;
    m_choicesLoaded = true;
    loadRememberedChoices();
    if (!m_startAddress.isEmpty())
        addressEdit->setText(m_startAddress);
    if (m_startTransport && *m_startTransport >= 0 && *m_startTransport < transportBox->count())
        transportBox->setCurrentIndex(*m_startTransport);
}

void LoginWindow::loadRememberedChoices() {
    setWindowTitle(QStringLiteral("系统登录(v") + FormatVersion(Session.FileVersion) + QLatin1Char(')'));
    const IniFile ini(Session.IniFileName);
    QStringList profiles = ini.keys(QStringLiteral("ck"));
    profiles.removeIf(
        [](const QString& p) { return p.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0; });
    warehouseBox->clear();
    warehouseBox->addItems(profiles);
    warehouseBox->setEditText(ini.readString(QStringLiteral("last"), QStringLiteral("name"), QString()));
    addressEdit->setText(ini.readString(QStringLiteral("last"), QStringLiteral("ip"), QString()));
    const int protocol = ini.readInteger(QStringLiteral("last"), QStringLiteral("protocol"), 0);
    transportBox->setCurrentIndex(protocol >= 0 && protocol < transportBox->count() ? protocol : 0);
}

void LoginWindow::warehouseChanged() {
    const QString profile = warehouseBox->currentText();
    if (profile.isEmpty())
        return;
    const IniFile ini(Session.IniFileName);
    if (!ini.exists()) {
        ini.createIfMissing();
        addressEdit->clear();
        return;
    }
    addressEdit->setText(ini.readString(profile, QStringLiteral("ip"), QString()));
    if (ini.valueExists(profile, QStringLiteral("protocol"))) {
        const int protocol = ini.readInteger(profile, QStringLiteral("protocol"), 0);
        if (protocol >= 0 && protocol < transportBox->count())
            transportBox->setCurrentIndex(protocol);
    }
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        if (watched == addressEdit) {
            signInButton->click();
            return true;
        }
        if (watched == userEdit || watched == passwordEdit || watched == warehouseBox ||
            watched == transportBox) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::signInClicked() {
    const QString user = userEdit->text().trimmed();
    const QString password = passwordEdit->text().trimmed();
    if (user.isEmpty()) {
        dialogs().message(QStringLiteral("凯特拉仓储查询版"), QStringLiteral("请输入用户名!"),
                          Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        userEdit->setFocus();
        return;
    }
    const QString address = addressEdit->text();
    if (address.isEmpty()) {
        AppMessage(QStringLiteral("请输入IP地址!"), Dialogs::Icon::Information);
        addressEdit->setFocus();
        return;
    }
    bool portGiven = false;
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        Session.ServerAddress = ResolveHost(address.left(colon));
        Session.ServerPort = portOf(address.mid(colon + 1));
        portGiven = true;
    } else {
        Session.ServerAddress = ResolveHost(address);
    }
    if (!IsValidIPv4(Session.ServerAddress)) {
        dialogs().message(QStringLiteral("凯特拉仓储查询版"), QStringLiteral("错误的IP或不能识别的域名!"),
                          Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return;
    }
    if (transportBox->currentIndex() == 1) {
        Session.Protocol = QStringLiteral("supertcp");
        IsSuperTcp = true;
        if (!portGiven)
            Session.ServerPort = 8687;
    } else {
        Session.Protocol = QStringLiteral("socket");
        IsSuperTcp = false;
    }

    bool signedIn = false;
    {
        DisabledWhile busy(signInButton);
        signedIn = SignIn(user, password);
    }
    if (!signedIn) {
        passwordEdit->setFocus();
        return;
    }
    saveChoices();
    Session.Warehouse = warehouseBox->currentText();
    showMainWindow();
}

void LoginWindow::saveChoices() {
    IniFile ini(Session.IniFileName);
    const QString profile = warehouseBox->currentText();
    const QString address = addressEdit->text();
    bool saved =
        ini.writeString(QStringLiteral("last"), QStringLiteral("name"), profile) &&
        ini.writeString(QStringLiteral("last"), QStringLiteral("ip"), address) &&
        ini.writeInteger(QStringLiteral("last"), QStringLiteral("protocol"), transportBox->currentIndex());
    if (saved && !address.isEmpty() && !profile.isEmpty()) {
        saved = ini.writeString(profile, QStringLiteral("ip"), address) &&
                ini.writeInteger(profile, QStringLiteral("protocol"), transportBox->currentIndex()) &&
                ini.writeString(QStringLiteral("ck"), profile, QString());
    }
    // The sign-in itself went well; the user only learns that the choices are not remembered.
    if (!saved)
        AppMessage(SettingsSaveFailureText(Session.IniFileName), Dialogs::Icon::Warning);
}

void LoginWindow::showMainWindow() {
    hide();
    // Closing the main window must not end the program while the login window is hidden.
    const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // However the main window ends, the session is closed and the login window comes back.
    struct Reappear {
        LoginWindow* w;
        bool quitOnLastClosed;
        ~Reappear() {
            if (rdm()) {
                EndSession();
                FreeRdm();
            }
            w->show();
            QApplication::setQuitOnLastWindowClosed(quitOnLastClosed);
        }
    } reappear{this, quitOnLastClosed};
    if (mainWindowFactory())
        mainWindowFactory()(this);
    else
        ShowPlaceholderMainWindow(this);
}

void LoginWindow::checkUpdateClicked() {
    QString text = addressEdit->text();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        Session.ServerPort = portOf(text.mid(colon + 1));
        text = text.left(colon);
    }
    text = ResolveHost(text);
    if (!IsValidIPv4(text)) {
        AppMessage(QStringLiteral("请输入一个合法的IP!"), Dialogs::Icon::Warning);
        return;
    }
    Session.ServerAddress = text;
    Session.Protocol =
        transportBox->currentIndex() != 0 ? QStringLiteral("supertcp") : QStringLiteral("socket");
    IsSuperTcp = Session.Protocol.compare(QLatin1String("supertcp"), Qt::CaseInsensitive) == 0;
    ManualUpdateCheck();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    if (rdm())
        EndSession();
    event->accept();
}

void LoginWindow::OnSendMessage(const QString& aSenderUserID, const QString& aMessage,
                                bool aIsPrivateMessage) {
    ShowServerMessage(aSenderUserID, aMessage, aIsPrivateMessage, &forcedUpdateTimer);
}

void LoginWindow::onForcedUpdateTimer() {
    forcedUpdateTimer.stop();
    ForcedUpdate();
}

} // namespace qadrex
