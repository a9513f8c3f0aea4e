#include "loginwindow.h"

#include "app/signin/signin.h"
#include "app/update/versionpolicy.h"
#include "core/checks.h"
#include "core/dialogs.h"
#include "core/inifile.h"
#include "core/network.h"
#include "core/session.h"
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

Tfrmlogin::MainWindowFactory& mainWindowFactory() {
    static Tfrmlogin::MainWindowFactory factory;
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

Tfrmlogin::Tfrmlogin(QWidget* parent) : QWidget(parent) {
    ApplyStartupValues();
    setObjectName(QStringLiteral("frmlogin"));
    buildControls();
    setFixedSize(362, 208);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    TimerUpdate.setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate.setSingleShot(false);
    connect(&TimerUpdate, &QTimer::timeout, this, &Tfrmlogin::onTimerUpdate);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [] { QCoreApplication::quit(); });
    connect(BitBtn3, &QPushButton::clicked, this, &Tfrmlogin::BitBtn3Click);
    // Only the user's own choices load a profile, not the window filling the box.
    connect(ComboBox1, &QComboBox::textActivated, this, &Tfrmlogin::ComboBox1Change);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &Tfrmlogin::ComboBox1Change);
    for (QWidget* w :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(ComboBox1),
          static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(Edit3)})
        w->installEventFilter(this);

    RegisterKeEventsHandler(this);
    InstallServerLinkUi(this);
    InstallHelpKey(this, QStringLiteral("frmlogin"));
    // A new supertcp login asks for the version policy again.
    SetVersionPolicyCheck(&CheckVersionPolicy);
}

Tfrmlogin::~Tfrmlogin() {
    if (&keEventsHandler() == this)
        RegisterKeEventsHandler(nullptr);
}

void Tfrmlogin::setMainWindowFactory(MainWindowFactory factory) {
    mainWindowFactory() = std::move(factory);
}

void Tfrmlogin::buildControls() {
    const auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, 56, 22);
        return l;
    };
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 14, 48, 48);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    constexpr int lx = 72, ex = 136, ew = 210, h = 22;
    Label1 = label("Label1", QStringLiteral("用户"), lx, 10);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(ex, 10, ew, h);
    Label2 = label("Label2", QStringLiteral("密码"), lx, 36);
    Edit2 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setGeometry(ex, 36, ew, h);
    Label3 = label("Label3", QStringLiteral("仓库"), lx, 62);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(ex, 62, ew, h);
    Label6 = label("Label6", QStringLiteral("连接方式"), lx, 88);
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItems({QStringLiteral("Socket"), QStringLiteral("TCP")});
    ComboBox2->setGeometry(ex, 88, ew, h);
    Label4 = label("Label4", QStringLiteral("IP地址"), lx, 114);
    Edit3 = new QLineEdit(this);
    Edit3->setGeometry(ex, 114, ew, h);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setGeometry(72, 146, 80, 26);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setGeometry(166, 146, 80, 26);
    BitBtn3 = new QPushButton(QStringLiteral("检查更新"), this);
    BitBtn3->setGeometry(260, 146, 86, 26);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 180, 346, 2);
    Label5 = new QLabel(QStringLiteral("凯特拉物流软件  客服电话:") + supportContacts().phone, this);
    Label5->setGeometry(8, 184, 346, 20);
    Label5->setAlignment(Qt::AlignCenter);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Label5->setObjectName(QStringLiteral("Label5"));

    // Tab order follows the window from top to bottom; Enter walks the same way.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Edit3);
    setTabOrder(Edit3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
}

void Tfrmlogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadRememberedChoices();
}

void Tfrmlogin::loadRememberedChoices() {
    setWindowTitle(QStringLiteral("系统登录(v") + FormatVersion(Session.FileVersion) + QLatin1Char(')'));
    const IniFile ini(Session.IniFileName);
    QStringList profiles = ini.keys(QStringLiteral("ck"));
    profiles.removeIf(
        [](const QString& p) { return p.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0; });
    ComboBox1->clear();
    ComboBox1->addItems(profiles);
    ComboBox1->setEditText(ini.readString(QStringLiteral("last"), QStringLiteral("name"), QString()));
    Edit3->setText(ini.readString(QStringLiteral("last"), QStringLiteral("ip"), QString()));
    const int protocol = ini.readInteger(QStringLiteral("last"), QStringLiteral("protocol"), 0);
    ComboBox2->setCurrentIndex(protocol >= 0 && protocol < ComboBox2->count() ? protocol : 0);
}

void Tfrmlogin::ComboBox1Change() {
    const QString profile = ComboBox1->currentText();
    if (profile.isEmpty())
        return;
    const IniFile ini(Session.IniFileName);
    if (!ini.exists()) {
        ini.createIfMissing();
        Edit3->clear();
        return;
    }
    Edit3->setText(ini.readString(profile, QStringLiteral("ip"), QString()));
    if (ini.valueExists(profile, QStringLiteral("protocol"))) {
        const int protocol = ini.readInteger(profile, QStringLiteral("protocol"), 0);
        if (protocol >= 0 && protocol < ComboBox2->count())
            ComboBox2->setCurrentIndex(protocol);
    }
}

bool Tfrmlogin::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        if (watched == Edit3) {
            BitBtn1->click();
            return true;
        }
        if (watched == Edit1 || watched == Edit2 || watched == ComboBox1 || watched == ComboBox2) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrmlogin::BitBtn1Click() {
    const QString user = Edit1->text().trimmed();
    const QString password = Edit2->text().trimmed();
    if (user.isEmpty()) {
        dialogs().message(QStringLiteral("凯特拉仓储查询版"), QStringLiteral("请输入用户名!"),
                          Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        Edit1->setFocus();
        return;
    }
    const QString address = Edit3->text();
    if (address.isEmpty()) {
        AppMessage(QStringLiteral("请输入IP地址!"), Dialogs::Icon::Information);
        Edit3->setFocus();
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
    if (ComboBox2->currentIndex() == 1) {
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
        DisabledWhile busy(BitBtn1);
        signedIn = SignIn(user, password);
    }
    if (!signedIn) {
        Edit2->setFocus();
        return;
    }
    saveChoices();
    Session.Warehouse = ComboBox1->currentText();
    showMainWindow();
}

void Tfrmlogin::saveChoices() {
    IniFile ini(Session.IniFileName);
    const QString profile = ComboBox1->currentText();
    const QString address = Edit3->text();
    ini.writeString(QStringLiteral("last"), QStringLiteral("name"), profile);
    ini.writeString(QStringLiteral("last"), QStringLiteral("ip"), address);
    ini.writeInteger(QStringLiteral("last"), QStringLiteral("protocol"), ComboBox2->currentIndex());
    if (!address.isEmpty() && !profile.isEmpty()) {
        ini.writeString(profile, QStringLiteral("ip"), address);
        ini.writeInteger(profile, QStringLiteral("protocol"), ComboBox2->currentIndex());
        ini.writeString(QStringLiteral("ck"), profile, QString());
    }
}

void Tfrmlogin::showMainWindow() {
    hide();
    // Closing the main window must not end the program while the login window is hidden.
    const bool quitOnLastClosed = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // However the main window ends, the session is closed and the login window comes back.
    struct Reappear {
        Tfrmlogin* w;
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

void Tfrmlogin::BitBtn3Click() {
    QString text = Edit3->text();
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
    Session.Protocol = ComboBox2->currentIndex() != 0 ? QStringLiteral("supertcp") : QStringLiteral("socket");
    IsSuperTcp = Session.Protocol.compare(QLatin1String("supertcp"), Qt::CaseInsensitive) == 0;
    ManualUpdateCheck();
}

void Tfrmlogin::closeEvent(QCloseEvent* event) {
    if (rdm())
        EndSession();
    event->accept();
}

void Tfrmlogin::OnSendMessage(const QString& aSenderUserID, const QString& aMessage, bool aIsPrivateMessage) {
    ShowServerMessage(aSenderUserID, aMessage, aIsPrivateMessage, &TimerUpdate);
}

void Tfrmlogin::onTimerUpdate() {
    TimerUpdate.stop();
    ForcedUpdate();
}

} // namespace qadrex
