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
class DataModule : public QObject {
    Q_OBJECT

public:
    explicit DataModule(QObject* parent = nullptr);
    ~DataModule() override;

    // The datasets keep their component names: dataSet(name) and AssignProviders go by them, and
    // every caller knows which one holds what by that name.

    /** Scratch dataset: sign-in and lookups, photo and plan lists, the report engine's work rows. */
    ClientDataSet dt1;
    /** Scratch dataset: lookups and the report engine's plan rows. */
    ClientDataSet dt2;
    /** Scratch dataset: lookups; also carries queries of datasets without a provider. */
    ClientDataSet dt3;
    /** Scratch dataset without a provider of its own (queries go through dt3). */
    ClientDataSet dt4;
    /** Spare dataset (provider "dsp4"). */
    ClientDataSet dd1;
    /** Spare dataset (provider "dsp5"). */
    ClientDataSet dd2;
    /** Spare dataset (provider "dsp6"). */
    ClientDataSet dd3;
    /** Spare dataset (provider "dsp24"). */
    ClientDataSet dd4;
    /** Spare dataset (provider "dsp7"). */
    ClientDataSet dc1;
    /** Spare dataset (provider "dsp8"). */
    ClientDataSet dc2;
    /** Spare dataset (provider "dsp9"). */
    ClientDataSet dc3;
    /** Spare dataset (provider "dsp22"). */
    ClientDataSet dc4;
    /** The main window's warehouse-in list (view vwjc2) and its searches. */
    ClientDataSet dy1;
    /** The main window's container list (view vwxh). */
    ClientDataSet dy2;
    /** The lines of the current container of dy2 (view vwcc). */
    ClientDataSet dy3;
    /** Spare dataset without a provider of its own (queries go through dt3). */
    ClientDataSet dy4;
    /** The containers of the warehouse-in record in the detail window (view vwzxd). */
    ClientDataSet db1;
    /** The pallets of the warehouse-in record in the detail window. */
    ClientDataSet db2;
    /** Spare dataset (provider "dsp15"). */
    ClientDataSet db3;
    /** Spare dataset (provider "dsp23"). */
    ClientDataSet db4;
    /** Spare list dataset (provider "dsp16"). */
    ClientDataSet dlst;
    /** Spare code dataset (provider "dsp17"). */
    ClientDataSet dcode;
    /** Spare dataset (provider "dsp18"). */
    ClientDataSet fp1;
    /** Spare dataset (provider "dsp19"). */
    ClientDataSet fp2;
    /** Spare dataset (provider "dsp20"). */
    ClientDataSet fp3;
    /** Spare dataset (provider "dsp21"). */
    ClientDataSet fp4;
    /** Dataset of provider "dsp25" (the one the keep-alive asks), kept on both server kinds. */
    ClientDataSet dts;
    /** Spare dataset read whole (provider "dsp26"). */
    ClientDataSet da1;
    /** Spare dataset read whole (provider "dsp27"). */
    ClientDataSet da2;
    /** Spare dataset read whole (provider "dsp28"). */
    ClientDataSet da3;
    /** Spare dataset read whole (provider "dsp29"). */
    ClientDataSet da4;
    /** Spare dataset read whole (provider "dsp30"). */
    ClientDataSet da5;

    /** The socket transport's connection to the server object. */
    SocketChannel sk;
    /** The supertcp transport's channel (host "localhost" until set). */
    SuperTcpChannel SuperTCPChannel;
    /** Connect watchdog: disabled, 60000 ms; warns until a connection succeeds. */
    QTimer connectWatchdog;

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
    /** The account a new login of the supertcp channel signs in with (empty: none); kept in memory only. */
    void rememberSignIn(const QString& user, const QString& password) {
        m_signInUser = user;
        m_signInPassword = password;
    }

private:
    void connectSocket();
    void connectSuperTcp();
    void onConnectWatchdog();
    void onEvent(const protocol::EventMessage& event);
    void onLoginNeeded(const std::exception& error, bool& retry);

    bool m_receiverActive = false;
    QString m_signInUser;
    QString m_signInPassword;
};

/** The supertcp transport is in use; set before rdm is created. */
extern bool IsSuperTcp;
/** Result of the last connection attempt. */
extern bool IsConnected;
/** Proxies of KeService and LnService (supertcp only; empty otherwise). */
extern std::shared_ptr<KeService> KeServiceProxy;
extern std::shared_ptr<LnService> LnServiceProxy;

/** The data module, nullptr when none exists. */
DataModule* rdm();
/** The data module for a call that needs the server; raises SocketConnectionError when none exists. */
DataModule& ConnectedRdm();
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
