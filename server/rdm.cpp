#include "rdm.h"

#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/network.h"
#include "core/scramble.h"
#include "core/session.h"
#include "core/system.h"
#include "core/text.h"
#include "linkerrors.h"
#include "serverevents.h"

#include <QCoreApplication>

namespace qadrex {

using protocol::Value;

bool IsSuperTcp = false;
bool IsConnected = false;
std::shared_ptr<KeService> KeServiceProxy;
std::shared_ptr<LnService> LnServiceProxy;

namespace {

const QString kProductCode = QStringLiteral("qadrex_q");
const QString kProductTitle = QStringLiteral("仓储管理(查询端)");

std::function<void()>& versionPolicyCheck() {
    static std::function<void()> check;
    return check;
}

QString connectFailedText() {
    return QStringLiteral("服务器[") + Session.ServerAddress + QStringLiteral("]连接失败!");
}

} // namespace

DataModule::DataModule(QObject* parent) : QObject(parent), sk(this), SuperTCPChannel(this) {
    for (const auto& [name, ds] : dataSets()) {
        ds->setObjectName(name);
        ds->setPacketRecords(100);
    }
    for (ClientDataSet* ds : {&da1, &da2, &da3, &da4, &da5})
        ds->setPacketRecords(-1); // the default packet size: everything at once
    dy1.setTag(1);
    connectWatchdog.setInterval(60000);
    connect(&connectWatchdog, &QTimer::timeout, this, &DataModule::onConnectWatchdog);
    SuperTCPChannel.setEventSink([this](const protocol::EventMessage& e) { onEvent(e); });
    SuperTCPChannel.setLoginNeeded([this](const std::exception& e, bool& retry) { onLoginNeeded(e, retry); });
    // Losing the channel detaches the event receiver until the next login.
    connect(&SuperTCPChannel, &SuperTcpChannel::disconnected, this, [this] { m_receiverActive = false; });
}

DataModule::~DataModule() {
    m_receiverActive = false;
}

QList<std::pair<QString, ClientDataSet*>> DataModule::dataSets() {
    return {{QStringLiteral("dt1"), &dt1},     {QStringLiteral("dt2"), &dt2}, {QStringLiteral("dt3"), &dt3},
            {QStringLiteral("dt4"), &dt4},     {QStringLiteral("dd1"), &dd1}, {QStringLiteral("dd2"), &dd2},
            {QStringLiteral("dd3"), &dd3},     {QStringLiteral("dd4"), &dd4}, {QStringLiteral("dc1"), &dc1},
            {QStringLiteral("dc2"), &dc2},     {QStringLiteral("dc3"), &dc3}, {QStringLiteral("dc4"), &dc4},
            {QStringLiteral("dy1"), &dy1},     {QStringLiteral("dy2"), &dy2}, {QStringLiteral("dy3"), &dy3},
            {QStringLiteral("dy4"), &dy4},     {QStringLiteral("db1"), &db1}, {QStringLiteral("db2"), &db2},
            {QStringLiteral("db3"), &db3},     {QStringLiteral("db4"), &db4}, {QStringLiteral("dlst"), &dlst},
            {QStringLiteral("dcode"), &dcode}, {QStringLiteral("fp1"), &fp1}, {QStringLiteral("fp2"), &fp2},
            {QStringLiteral("fp3"), &fp3},     {QStringLiteral("fp4"), &fp4}, {QStringLiteral("dts"), &dts},
            {QStringLiteral("da1"), &da1},     {QStringLiteral("da2"), &da2}, {QStringLiteral("da3"), &da3},
            {QStringLiteral("da4"), &da4},     {QStringLiteral("da5"), &da5}};
}

ClientDataSet* DataModule::dataSet(const QString& name) {
    for (const auto& [n, ds] : dataSets()) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    }
    return nullptr;
}

void DataModule::AssignProviders(int serverKind) {
    // Provider server: every dataset but dt4 and dy4 has its own provider.
    static const std::pair<const char*, int> kProviders[] = {
        {"dt1", 1},  {"dt2", 2},  {"dt3", 3},  {"dd1", 4},   {"dd2", 5},    {"dd3", 6},
        {"dc1", 7},  {"dc2", 8},  {"dc3", 9},  {"dy1", 10},  {"dy2", 11},   {"dy3", 12},
        {"db1", 13}, {"db2", 14}, {"db3", 15}, {"dlst", 16}, {"dcode", 17}, {"fp1", 18},
        {"fp2", 19}, {"fp3", 20}, {"fp4", 21}, {"dc4", 22},  {"db4", 23},   {"dd4", 24},
        {"dts", 25}, {"da1", 26}, {"da2", 27}, {"da3", 28},  {"da4", 29},   {"da5", 30},
    };
    for (const auto& [name, ds] : dataSets())
        ds->setProviderName(QString());
    for (const auto& [name, number] : kProviders) {
        const QString n = QString::fromLatin1(name);
        // An SQL-command server keeps providers only for dt1, dt2 and dts.
        if (serverKind == 1 && n != u"dt1" && n != u"dt2" && n != u"dts")
            continue;
        dataSet(n)->setProviderName(QStringLiteral("dsp%1").arg(number));
    }
}

void DataModule::Connect() {
    if (IsSuperTcp)
        connectSuperTcp();
    else
        connectSocket();
}

void DataModule::connectSocket() {
    Session.ServerPort = CorrectedSocketPort(Session.ServerPort);
    if (Session.DatabaseName.isEmpty())
        Session.DatabaseName = ApplicationTitle();
    std::vector<Value> identity;
    for (const QString& s :
         {kProductCode, kProductTitle, FileVersionOf(QCoreApplication::applicationFilePath()), AdapterMac(0),
          Session.DatabaseName, QStringLiteral("sa"), Session.ComputerName})
        identity.push_back(Value::wideString(s));

    const QString address = GetPart(Session.ServerAddress, QStringLiteral(","), 1);
    try {
        if (address.isEmpty())
            throw SocketConnectionError(QStringLiteral("No server address given"));
        if (Session.Protocol.compare(u"dcom", Qt::CaseInsensitive) == 0)
            throw TransportError(QStringLiteral("本平台不支持DCOM连接方式,请改用Socket或TCP方式连接."));
        // "host:port" in the address names the port itself; otherwise the session's port is used.
        QString host = ResolveHost(address);
        int port = Session.ServerPort;
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            port = host.mid(colon + 1).toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw ConversionError(QStringLiteral("'%1' is not a valid port").arg(host.mid(colon + 1)));
            host.truncate(colon);
        }
        if (host.isEmpty())
            throw SocketConnectionError(QStringLiteral("Host %1 not found").arg(address));
        connectWatchdog.start();
        sk.open(host, quint16(port));
        connectWatchdog.stop();
        IsConnected = true;
    } catch (const Error& e) {
        IsConnected = false;
        AppMessage(connectFailedText() + QLatin1Char('\n') + e.message(), Dialogs::Icon::Error);
        return;
    }

    Session.ServerVersion = VersionText(sk.call(QStringLiteral("getappver")).result);
    Session.ServerKind = Session.ServerVersion.contains(QLatin1Char('D')) ? 1 : 0;
    if (Session.ServerKind == 1) {
        try {
            const protocol::DispatchAnswer a =
                sk.call(QStringLiteral("setdbname"), {Value::array(std::move(identity)), Value::integer(0)});
            Session.ServerTag = a.args.size() > 1 && !a.args[1].isNull() ? a.args[1].toInt() : 0;
        } catch (const Error& e) {
            IsConnected = false;
            AppMessage(e.message(), Dialogs::Icon::Error);
            return;
        }
    } else {
        sk.call(QStringLiteral("setdbname"),
                {Value::ansiString(Session.DatabaseName), Value::ansiString(QStringLiteral("sa")),
                 Value::ansiString(QString())});
    }
    AssignProviders(Session.ServerKind);
}

void DataModule::connectSuperTcp() {
    try {
        IsConnected = StartSuperTcpSession(Session.ServerAddress, kProductCode);
        Session.ServerVersion = VersionText(KeServiceProxy->GetAppver());
        Session.ServerKind = Session.ServerVersion.contains(QLatin1Char('D')) ? 1 : 0;
    } catch (const std::exception&) {
        IsConnected = false;
        dialogs().message(kProductTitle, connectFailedText(), Dialogs::Icon::Error, Dialogs::Buttons::Ok);
    }
}

bool DataModule::StartSuperTcpSession(const QString& address, const QString& productCode) {
    QString host = address;
    QString portText = QString::number(Session.ServerPort);
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = address.left(colon);
        portText = address.mid(colon + 1);
    }
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw ConversionError(QStringLiteral("'%1' is not a valid port").arg(portText));
    SuperTCPChannel.setPort(quint16(port));
    SuperTCPChannel.setHost(host);
    SuperTCPChannel.activate();
    // One pair of proxies per module: a new login must not free a proxy a caller is using.
    if (!KeServiceProxy)
        KeServiceProxy = std::make_shared<KeService>(SuperTCPChannel);
    if (!LnServiceProxy)
        LnServiceProxy = std::make_shared<LnService>(SuperTCPChannel);

    protocol::UserInfo info;
    info.softlb = productCode;
    info.sessionId = SuperTCPChannel.clientId().toString(QUuid::WithBraces);
    info.computerName = GetComputerNameText();
    info.softVer = FileVersionOf(QCoreApplication::applicationFilePath());
    info.databaseName = Session.DatabaseName;
    info.mac = AdapterMacDashed();
    info.protocol = Session.Protocol.toUpper();
    info.userIdentity = Scramble(info.softlb.toUtf8(), info.sessionId);
    const bool accepted = LnServiceProxy->LoginApp(info);
    m_receiverActive = true;
    return accepted;
}

void DataModule::onConnectWatchdog() {
    AppMessage(QStringLiteral("连接应用服务器超时,请重新连接!"), Dialogs::Icon::Warning);
}

void DataModule::onEvent(const protocol::EventMessage& event) {
    if (!m_receiverActive || event.interfaceName != protocol::names::kKeEvents)
        return;
    KeEventsHandler& h = keEventsHandler();
    const QString& name = event.event;
    if (name == u"OnSendMessage") {
        const Value priv = event.param(QStringLiteral("aIsPrivateMessage"));
        h.OnSendMessage(event.param(QStringLiteral("aSenderUserID")).toText(),
                        event.param(QStringLiteral("aMessage")).toText(), !priv.isNull() && priv.toBool());
    } else if (name == u"OnLogin") {
        h.OnLogin(protocol::userInfoFromValue(event.param(QStringLiteral("aUserInfo"))));
    } else if (name == u"OnLogOut") {
        h.OnLogOut(event.param(QStringLiteral("aUserID")).toText());
    } else if (name == u"OnSystemShutdown") {
        const Value delay = event.param(QStringLiteral("aShutdownDelay"));
        h.OnSystemShutdown(delay.isNull() ? 0 : delay.toInt(),
                           event.param(QStringLiteral("aReason")).toText());
    }
}

void DataModule::onLoginNeeded(const std::exception&, bool& retry) {
    try {
        if (StartSuperTcpSession(Session.ServerAddress, kProductCode)) {
            if (versionPolicyCheck())
                versionPolicyCheck()();
            // The new connection runs nothing until it has signed in again with the session's account.
            if (!m_signInUser.isEmpty()) {
                int id = 0;
                QString code, name, user;
                if (LnServiceProxy->SignIn(m_signInUser, m_signInPassword, id, code, name, user) !=
                    protocol::SignInAnswer::SignedIn)
                    return;
            }
            KeServiceProxy->SetUserName(Session.UserName);
            retry = true;
        }
    } catch (const std::exception&) {
        AppMessage(QStringLiteral("连接服务器失败."), Dialogs::Icon::Warning);
    }
}

void SetVersionPolicyCheck(std::function<void()> check) {
    versionPolicyCheck() = std::move(check);
}

int CorrectedSocketPort(int port) {
    return port == 0 || port > 7000 ? 211 : port;
}

} // namespace qadrex
