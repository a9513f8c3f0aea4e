// Reliability under a crashing server: 50 sessions (half socket, half supertcp, the client's own
// channels) run mixed reads and writes while the appserver is killed with SIGKILL and started
// again on the same database file every few seconds. Every write carries a unique key and counts
// as acknowledged only when the server answered it; afterwards every acknowledged key must be in
// the database file. A quiet run of the same sessions without kills comes first as the baseline.
// Prints key=value lines and ratio=<requests per second under kills / without> last; exits
// non-zero when an acknowledged write is missing or a row appears that no session wrote.
//
//   bench_server_faults [--seconds 120] [--quiet-seconds 20] [--kill-every-ms 3000]

#include "core/processes.h"
#include "core/scramble.h"
#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/contract.h"
#include "protocol/errors.h"
#include "server/linkerrors.h"
#include "server/serviceproxies.h"
#include "server/socketchannel.h"
#include "server/supertcpchannel.h"
#include "support/benchsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace qadrex;
using protocol::Value;

namespace {

constexpr int kSessions = 50;
const QString kHost = QStringLiteral("127.0.0.1");
const QString kDatabaseName = QStringLiteral("qadrex_q");
const QString kProductCode = QStringLiteral("qadrex_q");
// A demo forwarder: the server runs no statement for a connection that has not signed in.
const QString kUser = QStringLiteral("yuanhang");
const QString kPassword = QStringLiteral("Yh2024demo");

enum class Transport { Socket, SuperTcp };

// One signed-in session over one transport, reading and writing as the client's data access does.
struct ClientSession {
    Transport transport = Transport::Socket;
    std::unique_ptr<SocketChannel> socket;
    std::unique_ptr<SuperTcpChannel> superTcp;
    std::unique_ptr<KeService> ke;
    std::unique_ptr<LnService> ln;

    QByteArray open(const QString& sql) {
        if (transport == Transport::SuperTcp)
            return ke->OpenSql(kDatabaseName, sql, false, 0);
        return socket->call(protocol::DispOpenSql, {Value::wideString(sql)}).result.toBytes();
    }
    void execute(const QString& sql) {
        if (transport == Transport::SuperTcp)
            ke->ExecSQL(kDatabaseName, sql, false);
        else
            socket->call(protocol::DispExecSql, {Value::wideString(sql)});
    }
};

// The supertcp sign-on of the client (LnService.LoginApp with the scrambled identity).
bool signOnSuperTcp(ClientSession& s) {
    protocol::UserInfo info;
    info.softlb = kProductCode;
    info.sessionId = s.superTcp->clientId().toString(QUuid::WithBraces);
    info.computerName = QStringLiteral("BENCH");
    info.softVer = QStringLiteral("1.0.0.1");
    info.databaseName = kDatabaseName;
    info.protocol = QStringLiteral("SUPERTCP");
    info.userIdentity = Scramble(info.softlb.toUtf8(), info.sessionId);
    if (!s.ln->LoginApp(info))
        return false;
    int forwarderId = 0;
    QString code, name, user;
    return s.ln->SignIn(kUser, kPassword, forwarderId, code, name, user) == protocol::SignInAnswer::SignedIn;
}

/**
 * Connects and signs in as the client does on that transport; raises the client's errors when the
 * server is not there. The one place that knows how a session gets the right to run SQL.
 */
std::unique_ptr<ClientSession> connectSession(Transport transport, quint16 port) {
    auto s = std::make_unique<ClientSession>();
    s->transport = transport;
    if (transport == Transport::Socket) {
        s->socket = std::make_unique<SocketChannel>();
        s->socket->open(kHost, port, 5000);
        std::vector<Value> identity;
        for (const QString& text :
             {kProductCode, QStringLiteral("仓储管理(查询端)"), QStringLiteral("1.0.0.1"),
              QStringLiteral("001122334455"), kDatabaseName, QStringLiteral("sa"), QStringLiteral("BENCH")})
            identity.push_back(Value::wideString(text));
        s->socket->call(QStringLiteral("setdbname"), {Value::array(std::move(identity)), Value::integer(0)});
        const protocol::DispatchAnswer signedIn = s->socket->call(
            QStringLiteral("SignIn"), {Value::wideString(kUser), Value::wideString(kPassword)});
        if (signedIn.result.items().empty() ||
            signedIn.result.items()[0].toInt() != int(protocol::SignInAnswer::SignedIn))
            throw RemoteError(QStringLiteral("ELoginRefused"), QStringLiteral("sign-in refused"));
        return s;
    }
    s->superTcp = std::make_unique<SuperTcpChannel>();
    s->superTcp->setHost(kHost);
    s->superTcp->setPort(port);
    s->superTcp->setTimeoutMs(10000);
    s->superTcp->activate();
    s->ke = std::make_unique<KeService>(*s->superTcp);
    s->ln = std::make_unique<LnService>(*s->superTcp);
    if (!signOnSuperTcp(*s))
        throw RemoteError(QStringLiteral("ELoginRefused"), QStringLiteral("sign-on refused"));
    // After a restart the channel reconnects by itself and the server asks for a new sign-on,
    // as it does for the client.
    ClientSession* raw = s.get();
    s->superTcp->setLoginNeeded([raw](const std::exception&, bool& retry) { retry = signOnSuperTcp(*raw); });
    return s;
}

struct Totals {
    std::atomic<long> served{0};
    std::atomic<long> writesAcknowledged{0};
    std::atomic<long> transportErrors{0};
    std::atomic<long> otherErrors{0};
    std::atomic<long> staleReads{0}; // a session counted fewer of its rows than it had acknowledged
    std::atomic<long> events{0};
    QMutex mutex;
    QSet<QString> acknowledged;
    QSet<QString> inDoubt; // sent, but the connection died before the answer
    QStringList otherErrorTexts;

    void noteOther(const Error& e) {
        ++otherErrors;
        QMutexLocker lock(&mutex);
        if (otherErrorTexts.size() < 5)
            otherErrorTexts << e.className() + QStringLiteral(": ") + e.message();
    }
};

struct Ports {
    std::atomic<quint16> socket{0};
    std::atomic<quint16> superTcp{0};
};

const char* const kListQueries[] = {
    "select top 50 * from vwjc2 where hdid in(1,2) order by jcrq desc",
    "select top 50 * from vwxh where hdid in(1,2) order by xhid desc",
};

// One session's loop until stop: write, list, count its own rows, list; reconnecting after losses.
void runSession(int number, const QString& run, const Ports& ports, const std::atomic<bool>& stop,
                Totals& totals) {
    const Transport transport = number % 2 ? Transport::SuperTcp : Transport::Socket;
    std::unique_ptr<ClientSession> session;
    long acknowledgedHere = 0;
    QSet<QString> acknowledged;
    QSet<QString> inDoubt;
    for (long i = 0; !stop.load(); ++i) {
        QCoreApplication::processEvents(); // pushed events of this thread's channel
        if (!session) {
            try {
                session = connectSession(transport, transport == Transport::Socket ? ports.socket.load()
                                                                                   : ports.superTcp.load());
                if (session->superTcp)
                    session->superTcp->setEventSink(
                        [&totals](const protocol::EventMessage&) { ++totals.events; });
            } catch (const TransportError&) {
                ++totals.transportErrors; // the server is down or not up yet
                QThread::msleep(50);
                continue;
            } catch (const Error& e) {
                totals.noteOther(e);
                QThread::msleep(50);
                continue;
            }
        }
        const QString key = QStringLiteral("%1-%2-%3").arg(run).arg(number).arg(i);
        bool writing = false;
        try {
            switch (i % 4) {
            case 0:
                writing = true;
                session->execute(QStringLiteral("insert into benchfaults(k, sess, n) values('%1', %2, %3)")
                                     .arg(QuoteSql(key))
                                     .arg(number)
                                     .arg(i));
                acknowledged.insert(key);
                ++acknowledgedHere;
                ++totals.writesAcknowledged;
                break;
            case 2: {
                ClientDataSet counted;
                counted.loadPacket(session->open(
                    QStringLiteral("select count(*) from benchfaults where sess=%1 and k like '%2'")
                        .arg(number)
                        .arg(QuoteSql(run + QStringLiteral("-%")))));
                if (counted.valueAt(0, 0).toLongLong() < acknowledgedHere)
                    ++totals.staleReads;
                break;
            }
            default: {
                ClientDataSet list;
                list.loadPacket(session->open(QString::fromLatin1(kListQueries[(i / 2) % 2])));
                break;
            }
            }
            ++totals.served;
        } catch (const TransportError&) {
            ++totals.transportErrors;
            if (writing)
                inDoubt.insert(key);
            // A socket session connects again; the supertcp channel reconnects on its next call.
            if (transport == Transport::Socket)
                session.reset();
            QThread::msleep(20);
        } catch (const Error& e) {
            totals.noteOther(e);
        }
    }
    QMutexLocker lock(&totals.mutex);
    totals.acknowledged.unite(acknowledged);
    totals.inDoubt.unite(inDoubt);
}

// The appserver on the database file; the first start picks ports, later starts reuse them.
class ServerUnderTest {
public:
    explicit ServerUnderTest(QString db) : m_db(std::move(db)) {
        m_process.setStandardErrorFile(QProcess::nullDevice());
    }
    ~ServerUnderTest() { kill(); }

    bool start() {
        QStringList extra;
        if (m_ports.socket.load() != 0)
            extra = {QStringLiteral("--socket-port"), QString::number(m_ports.socket.load()),
                     QStringLiteral("--supertcp-port"), QString::number(m_ports.superTcp.load())};
        for (int attempt = 0; attempt < 20; ++attempt) {
            const bench::ServerPorts p = bench::startAppServer(m_process, m_db, 60000, extra);
            if (p.socket != 0 && p.superTcp != 0) {
                m_ports.socket = p.socket;
                m_ports.superTcp = p.superTcp;
                ++m_starts;
                return true;
            }
            m_process.kill();
            m_process.waitForFinished();
            QThread::msleep(100); // the port may still be held by the killed one's last moment
        }
        return false;
    }
    /** SIGKILL; the peak memory of the instance is kept first. */
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        notePeak();
        m_process.kill();
        m_process.waitForFinished();
    }
    void stop() {
        notePeak();
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    void notePeak() { m_peakKiB = std::max(m_peakKiB, PeakResidentKiB(m_process.processId())); }
    qint64 takePeakKiB() { return std::exchange(m_peakKiB, 0); }
    const Ports& ports() const { return m_ports; }
    int starts() const { return m_starts; }

private:
    QString m_db;
    QProcess m_process;
    Ports m_ports;
    qint64 m_peakKiB = 0;
    int m_starts = 0;
};

struct RunResult {
    double seconds = 0;
    int kills = 0;
};

// Runs every session for the time; with killEveryMs > 0 the server is killed and restarted
// meanwhile at random intervals around it.
RunResult runSessions(ServerUnderTest& server, const QString& run, int seconds, int killEveryMs,
                      Totals& totals) {
    std::atomic<bool> stop{false};
    QList<QThread*> threads;
    for (int s = 0; s < kSessions; ++s) {
        threads << QThread::create(runSession, s, run, std::cref(server.ports()), std::cref(stop),
                                   std::ref(totals));
        threads.last()->start();
    }
    RunResult result;
    QElapsedTimer wall;
    wall.start();
    QDeadlineTimer end(qint64(seconds) * 1000);
    while (!end.hasExpired()) {
        if (killEveryMs <= 0) {
            QThread::msleep(100);
            continue;
        }
        const int pause = killEveryMs / 2 + int(QRandomGenerator::global()->bounded(killEveryMs));
        QThread::msleep(ulong(std::min<qint64>(pause, std::max<qint64>(0, end.remainingTime()))));
        if (end.hasExpired())
            break;
        server.kill();
        ++result.kills;
        if (!server.start()) {
            std::fprintf(stderr, "the appserver did not come back\n");
            break;
        }
    }
    stop = true;
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    return result;
}

// Every key in the benchmark table, read from the file itself.
QSet<QString> storedKeys(const QString& db, long* rows) {
    QSet<QString> keys;
    *rows = 0;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "select k from benchfaults", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++*rows;
                keys.insert(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return keys;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Time under kills."),
                                           QStringLiteral("s"), QStringLiteral("120"));
    const QCommandLineOption quietOption(QStringLiteral("quiet-seconds"),
                                         QStringLiteral("Time of the quiet run."), QStringLiteral("s"),
                                         QStringLiteral("20"));
    const QCommandLineOption killOption(QStringLiteral("kill-every-ms"),
                                        QStringLiteral("Mean time between kills."), QStringLiteral("ms"),
                                        QStringLiteral("3000"));
    parser.addOptions({secondsOption, quietOption, killOption});
    parser.addHelpOption();
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int quietSeconds = std::max(1, parser.value(quietOption).toInt());
    const int killEveryMs = std::max(200, parser.value(killOption).toInt());

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("faults.db"));
    ServerUnderTest server(db);
    if (!server.start()) {
        std::fprintf(stderr, "the appserver did not start\n");
        return 1;
    }
    try {
        auto setup = connectSession(Transport::Socket, server.ports().socket.load());
        setup->execute(QStringLiteral("create table benchfaults(k varchar(40), sess int, n int)"));
    } catch (const Error& e) {
        std::fprintf(stderr, "cannot create the table: %s\n", qPrintable(e.message()));
        return 1;
    }

    Totals quiet;
    const RunResult quietRun = runSessions(server, QStringLiteral("q"), quietSeconds, 0, quiet);
    server.stop();
    const qint64 quietPeakKiB = server.takePeakKiB();
    // A fresh instance, so the peaks under kills are not the quiet run's.
    if (!server.start()) {
        std::fprintf(stderr, "the appserver did not start again\n");
        return 1;
    }

    Totals faults;
    const RunResult faultRun = runSessions(server, QStringLiteral("f"), seconds, killEveryMs, faults);
    server.stop();
    const qint64 faultPeakKiB = server.takePeakKiB();

    long rows = 0;
    const QSet<QString> stored = storedKeys(db, &rows);
    QSet<QString> acknowledged = quiet.acknowledged;
    acknowledged.unite(faults.acknowledged);
    QSet<QString> inDoubt = quiet.inDoubt;
    inDoubt.unite(faults.inDoubt);
    long found = 0;
    for (const QString& k : std::as_const(acknowledged))
        found += stored.contains(k) ? 1 : 0;
    long doubtStored = 0;
    long strangers = 0;
    for (const QString& k : stored) {
        if (inDoubt.contains(k))
            ++doubtStored;
        else if (!acknowledged.contains(k))
            ++strangers;
    }
    const double quietRps = double(quiet.served) / quietRun.seconds;
    const double faultRps = double(faults.served) / faultRun.seconds;

    bench::print("sessions", kSessions);
    bench::print("seconds", faultRun.seconds);
    bench::print("kills", faultRun.kills);
    bench::print("server_starts", server.starts());
    bench::print("quiet_requests_served", double(quiet.served));
    bench::print("quiet_rps", quietRps);
    bench::print("requests_served", double(faults.served));
    bench::print("rps", faultRps);
    bench::print("writes_acknowledged", double(acknowledged.size()));
    bench::print("writes_found", double(found));
    bench::print("writes_in_doubt", double(inDoubt.size()));
    bench::print("writes_in_doubt_stored", double(doubtStored));
    bench::print("rows_stored", double(rows));
    bench::print("rows_never_written", double(strangers));
    bench::print("client_transport_errors", double(quiet.transportErrors + faults.transportErrors));
    bench::print("client_other_errors", double(quiet.otherErrors + faults.otherErrors));
    bench::print("stale_reads", double(quiet.staleReads + faults.staleReads));
    bench::print("events_received", double(quiet.events + faults.events));
    bench::print("quiet_peak_memory_kib", double(quietPeakKiB));
    bench::print("peak_memory_kib", double(std::max(quietPeakKiB, faultPeakKiB)));
    bench::print("peak_memory_ratio", quietPeakKiB > 0 ? double(faultPeakKiB) / double(quietPeakKiB) : 0);
    for (const QString& text : std::as_const(quiet.otherErrorTexts) + faults.otherErrorTexts)
        std::fprintf(stderr, "client error: %s\n", qPrintable(text));
    bench::print("ratio", quietRps > 0 ? faultRps / quietRps : 0);
    const bool sound = found == acknowledged.size() && strangers == 0 && rows == stored.size();
    if (!sound)
        std::fprintf(stderr, "acknowledged writes missing or rows nobody wrote\n");
    return sound ? 0 : 1;
}
