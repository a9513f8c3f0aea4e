#include "core/network.h"
#include "core/session.h"
#include "core/system.h"
#include "linkerrors.h"
#include "rdm.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

// The module state of the data module and the operations on it that do not need an instance.

namespace qadrex {

using protocol::Value;

namespace {

QPointer<DataModule>& instance() {
    static QPointer<DataModule> module;
    return module;
}

std::function<std::optional<QRect>()>& mainFormRect() {
    static std::function<std::optional<QRect>()> provider;
    return provider;
}

std::unique_ptr<QTimer>& keepAliveTimer() {
    static std::unique_ptr<QTimer> timer;
    return timer;
}

std::optional<QRect> defaultMainFormRect() {
    if (QWindow* w = QGuiApplication::focusWindow())
        return w->geometry();
    return std::nullopt;
}

// Hourglass while connecting; a cursor outside the main form is first brought to the middle.
class ConnectCursor {
public:
    ConnectCursor() {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        const std::optional<QRect> form = mainFormRect() ? mainFormRect()() : defaultMainFormRect();
        if (!form || !form->contains(QCursor::pos())) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                QCursor::setPos(screen, screen->geometry().center());
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_active = true;
    }
    ~ConnectCursor() {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    ConnectCursor(const ConnectCursor&) = delete;
    ConnectCursor& operator=(const ConnectCursor&) = delete;

private:
    bool m_active = false;
};

} // namespace

DataModule* rdm() {
    return instance().data();
}

DataModule& ConnectedRdm() {
    DataModule* m = rdm();
    if (!m)
        throw SocketConnectionError(QStringLiteral("Not connected to the application server"));
    return *m;
}

bool CreateRdm() {
    FreeRdm();
    ConnectCursor cursor;
    IsConnected = false;
    instance() = new DataModule;
    try {
        instance()->Connect();
    } catch (...) {
        // What connecting does not report itself reaches the caller with no module left behind.
        FreeRdm();
        throw;
    }
    return IsConnected;
}

void FreeRdm() {
    StopKeepAliveTimer();
    DataModule* module = instance().data();
    if (!module)
        return;
    module->stopEventReceiver();
    KeServiceProxy.reset();
    LnServiceProxy.reset();
    instance() = nullptr;
    delete module;
}

void EndSession() {
    StopKeepAliveTimer();
    DataModule* module = rdm();
    if (!module)
        return;
    // Signing off is a courtesy to the server: no failure of it reaches the user.
    try {
        if (IsSuperTcp) {
            if (module->SuperTCPChannel.connected())
                module->SuperTCPChannel.deactivate();
        } else if (Session.ServerKind != 1) {
            module->sk.call(QStringLiteral("ExitApp"), {Value::ansiString(Session.ComputerName),
                                                        Value::ansiString(Session.SessionTitle)});
        }
    } catch (const std::exception&) {
    }
}

void KeepAlive() {
    DataModule* module = rdm();
    if (!module)
        return;
    try {
        if (IsSuperTcp) {
            if (module->SuperTCPChannel.connected() && !module->SuperTCPChannel.busy() && KeServiceProxy)
                KeServiceProxy->UserDataRequest();
            return;
        }
        protocol::ProviderRequest request;
        request.provider = QStringLiteral("dsp25");
        request.op = protocol::ProviderOp::DataRequest;
        if (Session.ServerKind == 1)
            request.ownerData = Value::array(
                {Value::wideString(QStringLiteral("qadrex_q")), Value::wideString(AdapterMac(0))});
        else
            request.ownerData =
                Value::array({Value::wideString(QStringLiteral("仓储管理(查询端)")),
                              Value::wideString(GetComputerNameText()), Value::wideString(LocalIP())});
        module->sk.provider(request);
    } catch (const std::exception&) {
    }
}

bool StartSuperTcpSession(const QString& address, const QString& productCode) {
    DataModule* module = rdm();
    if (!module)
        throw ChannelError(channeltext::kNoConnection);
    return module->StartSuperTcpSession(address, productCode);
}

void SetMainFormRectProvider(std::function<std::optional<QRect>()> provider) {
    mainFormRect() = std::move(provider);
}

void StartKeepAliveTimer(std::function<void()> tick, int intervalMs) {
    StopKeepAliveTimer();
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    // The tick only queues the keep-alive, so it runs between other work of the UI thread.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [t = timer.get(), tick = std::move(tick)] {
        QMetaObject::invokeMethod(t, tick, Qt::QueuedConnection);
    });
    timer->start();
    Session.KeepAliveTimerId = timer->timerId();
    keepAliveTimer() = std::move(timer);
}

void StopKeepAliveTimer() {
    if (Session.KeepAliveTimerId > 0)
        keepAliveTimer().reset();
    Session.KeepAliveTimerId = 0;
}

} // namespace qadrex
