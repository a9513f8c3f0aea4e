#pragma once

#include "dataset/clientdataset.h"
#include "serviceproxies.h"
#include "socketchannel.h"
#include "supertcpchannel.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qadrex {

/**
 * The data module: the connection to the application server over the chosen transport and
 * every client dataset the windows use. Creating it through CreateRdm connects.
 */
class Trdm : public QObject {
    Q_OBJECT

public:
    explicit Trdm(QObject* parent = nullptr);
    ~Trdm() override;

    ClientDataSet dt1, dt2, dt3, dt4;
    ClientDataSet dd1, dd2, dd3, dd4;
    ClientDataSet dc1, dc2, dc3, dc4;
    ClientDataSet dy1, dy2, dy3, dy4;
    ClientDataSet db1, db2, db3, db4;
    ClientDataSet dlst, dcode;
    ClientDataSet fp1, fp2, fp3, fp4;
    ClientDataSet dts;
    ClientDataSet da1, da2, da3, da4, da5;

    /** The socket transport's connection to the server object. */
    SocketChannel sk;
    /** The supertcp transport's channel (host "localhost" until set). */
    SuperTcpChannel SuperTCPChannel;
    /** Connect watchdog: disabled, 60000 ms; warns until a connection succeeds. */
    QTimer Timer1;

    /** Connects over the transport IsSuperTcp names and sets IsConnected; shows the failure messages. */
    void Connect();
    /** Sets the datasets' provider names for a server kind (0 provider server, 1 SQL-command server). */
    void AssignProviders(int serverKind);
    /** Every client dataset with its component name, in declaration order. */
    QList<std::pair<QString, ClientDataSet*>> dataSets();
    /** A dataset by component name, nullptr when there is none. */
    ClientDataSet* dataSet(const QString& name);

    /** Signs on over supertcp (see StartSuperTcpSession). */
    bool StartSuperTcpSession(const QString& address, const QString& productCode);
    /** Whether pushed events are passed to the KeEvents handler. */
    bool eventReceiverActive() const { return m_receiverActive; }
    /** Stops passing events on (the channel's disconnect does this too). */
    void stopEventReceiver() { m_receiverActive = false; }

private:
    void connectSocket();
    void connectSuperTcp();
    void onTimer1();
    void onEvent(const protocol::EventMessage& event);
    void onLoginNeeded(const std::exception& error, bool& retry);

    bool m_receiverActive = false;
};

/** The supertcp transport is in use; set before rdm is created. */
extern bool IsSuperTcp;
/** Result of the last connection attempt. */
extern bool IsConnected;
/** Proxies of KeService and LnService (supertcp only; empty otherwise). */
extern std::shared_ptr<KeService> KeServiceProxy;
extern std::shared_ptr<LnService> LnServiceProxy;

/** The data module, nullptr when none exists. */
Trdm* rdm();
/**
 * Creates the data module, which connects (hourglass cursor meanwhile; the cursor first moves to
 * the screen centre when it lies outside the main form). Returns IsConnected; the caller frees
 * the module again when it is false. A module that exists already is freed first.
 */
bool CreateRdm();
/** Frees the data module: stops the keep-alive timer, the event receiver and the proxies. */
void FreeRdm();
/** Signs off (errors ignored) without freeing the data module. */
void EndSession();
/** Answers the periodic keep-alive: one cheap request over the current transport; errors swallowed. */
void KeepAlive();
/** Connects the supertcp channel to "host[:port]" and signs on; the server's acceptance. */
bool StartSuperTcpSession(const QString& address, const QString& productCode);

/** The socket transport's port: 211 in place of 0 or anything above 7000. */
int CorrectedSocketPort(int port);

/** Installs the version policy check run after a new supertcp login (empty: none). */
void SetVersionPolicyCheck(std::function<void()> check);
/** Installs where the main form lies on screen, for the cursor placement while connecting. */
void SetMainFormRectProvider(std::function<std::optional<QRect>()> provider);

/** Starts the periodic keep-alive (300000 ms by default) that queues tick on the UI thread. */
void StartKeepAliveTimer(std::function<void()> tick, int intervalMs = 300000);
/** Stops the keep-alive timer when one runs (Session.KeepAliveTimerId > 0). */
void StopKeepAliveTimer();

} // namespace qadrex
