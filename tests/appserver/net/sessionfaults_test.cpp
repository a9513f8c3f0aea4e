// Sessions under faults, end to end: what one request leaves open, a stop during a long statement,
// the statement time limit and results over the frame limit.

#include "appserver/demo/demodatabase.h"
#include "appserver/net/appserver.h"
#include "protocol/contract.h"
#include "protocol/errors.h"
#include "protocol/framecodec.h"
#include "serverprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace qadrex;
using namespace qadrex::protocol;
using appserver::SyncClient;
using qadrex::nettest::ServerProcess;

namespace {

// One way of running SQL: a transport and, on the socket port, SQL-command calls or a provider.
struct SqlPath {
    const char* name;
    bool superTcp;
    std::function<void(SyncClient&, const QString&)> exec;
    std::function<QList<QStringList>(SyncClient&, const QString&)> open;
};

void superTcpExec(SyncClient& c, const QString& sql) {
    c.service(names::kKeService, "ExecSQL",
              {{"DBName", Value::wideString("q")},
               {"sql", Value::wideString(sql)},
               {"UseTransaction", Value::boolean(false)}});
}

QList<QStringList> superTcpOpen(SyncClient& c, const QString& sql) {
    const ServiceAnswer a = c.service(names::kKeService, "OpenSql",
                                      {{"DBName", Value::wideString("q")},
                                       {"sql", Value::wideString(sql)},
                                       {"UseTransAction", Value::boolean(false)},
                                       {"UseCompress", Value::integer(0)}});
    return nettest::packetRows(a.value("Result").toBytes());
}

const SqlPath kPaths[] = {
    {"socket", false,
     [](SyncClient& c, const QString& sql) { c.dispatch(DispExecSql, {Value::wideString(sql)}); },
     [](SyncClient& c, const QString& sql) {
         return nettest::packetRows(c.dispatch(DispOpenSql, {Value::wideString(sql)}).result.toBytes());
     }},
    {"supertcp", true, superTcpExec, superTcpOpen},
    {"provider", false,
     [](SyncClient& c, const QString& sql) {
         c.provider({"dsp3", ProviderOp::Execute, sql, 100, Value()});
     },
     [](SyncClient& c, const QString& sql) {
         // All rows in one packet, as the client's da1..da5 ask.
         return nettest::packetRows(c.provider({"dsp26", ProviderOp::Open, sql, -1, Value()}).data.toBytes());
     }},
};

std::unique_ptr<SyncClient> clientFor(ServerProcess& server, const SqlPath& path) {
    return path.superTcp ? server.superTcpClient() : server.socketClient();
}

// The remote error a call raised; fails the test when it raised none.
RemoteError remoteErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RemoteError& e) {
        return e;
    }
    ADD_FAILURE() << "the call raised no remote error";
    return RemoteError(QString(), QString());
}

// 4096 rows: a three-way join over them runs for hours.
void createBigTable(SyncClient& c, const SqlPath& path = kPaths[0]) {
    path.exec(c, "create table big(n int)");
    path.exec(c, "insert into big values(1)");
    for (int i = 0; i < 12; ++i)
        path.exec(c, "insert into big select n + 1 from big");
}

const QString kEndless = QStringLiteral("select count(*) from big a, big b, big c where a.n + b.n + c.n > 0");

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// A batch that fails (or ends) inside "begin tran" must not keep the write lock for its session.
TEST(SessionFaults, TransactionLeftOpenIsRolledBackWhenTheRequestEnds) {
    ServerProcess server;
    auto setup = server.socketClient();
    kPaths[0].exec(*setup, "create table tx(n int)");
    const struct {
        const char* name;
        const char* batch;
        const char* error;
    } batches[] = {
        {"failing statement", "begin tran insert into tx values(1) insert into tx values(1/0)",
         "Divide by zero error encountered."},
        {"no commit", "begin tran insert into tx values(1)",
         "The batch ended inside a transaction (BEGIN TRAN without COMMIT); its work was rolled back"},
    };
    for (const SqlPath& path : kPaths) {
        for (const auto& b : batches) {
            SCOPED_TRACE(std::string(path.name) + ": " + b.name);
            auto first = clientFor(server, path);
            auto other = server.superTcpClient();
            const RemoteError e = remoteErrorOf([&] { path.exec(*first, QString::fromUtf8(b.batch)); });
            EXPECT_EQ(e.message(), QString::fromUtf8(b.error));
            // Another session writes at once, and the first session's half-done work is gone.
            EXPECT_NO_THROW(superTcpExec(*other, "insert into tx values(2)"));
            EXPECT_EQ(superTcpOpen(*other, "select count(*) from tx where n = 1"),
                      (QList<QStringList>{{"0"}}));
            EXPECT_NO_THROW(path.exec(*first, "delete from tx"));
        }
    }
    // A transaction that ends within its batch still commits.
    kPaths[0].exec(*setup, "begin tran insert into tx values(3) commit tran");
    EXPECT_EQ(kPaths[0].open(*setup, "select n from tx"), (QList<QStringList>{{"3"}}));
}

// A half-read provider result must not pin its session to the data as it was at the open.
TEST(SessionFaults, HalfReadProviderSeesCommittedDataAndWrites) {
    ServerProcess server({"--server-kind", "provider"});
    auto reader = server.socketClient();
    auto writer = server.superTcpClient();
    kPaths[0].exec(*reader, "create table pg(n int)");
    kPaths[0].exec(*reader, "insert into pg values(1)");
    for (int i = 0; i < 8; ++i)
        kPaths[0].exec(*reader, "insert into pg select n + (select count(*) from pg) from pg");
    ProviderAnswer page =
        reader->provider({"dsp1", ProviderOp::Open, "select n from pg order by n", 100, Value()});
    ASSERT_TRUE(page.moreRecords);

    superTcpExec(*writer, "insert into pg values(1000)");
    EXPECT_EQ(kPaths[2].open(*reader, "select count(*) from pg"), (QList<QStringList>{{"257"}}));
    EXPECT_NO_THROW(kPaths[2].exec(*reader, "update pg set n = n where n = 1000"));
    EXPECT_NO_THROW(superTcpExec(*writer, "delete from pg where n = 1000"));

    // The open result still pages as it was read: 256 rows in packets of 100.
    QStringList last;
    int rows = int(nettest::packetRows(page.data.toBytes()).size());
    while (page.moreRecords) {
        page = reader->provider({"dsp1", ProviderOp::GetNext, "", 100, Value()});
        const auto packet = nettest::packetRows(page.data.toBytes());
        rows += int(packet.size());
        if (!packet.isEmpty())
            last = packet.last();
    }
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(last, QStringList{"256"});
}

TEST(SessionFaults, StatementOverTheTimeLimitFailsAndTheSessionGoesOn) {
    ServerProcess server({"--statement-timeout", "1"});
    createBigTable(*server.socketClient());
    for (const SqlPath& path : kPaths) {
        SCOPED_TRACE(path.name);
        auto c = clientFor(server, path);
        const RemoteError e = remoteErrorOf([&] { path.open(*c, kEndless); });
        EXPECT_EQ(e.remoteClass(), "ESqlError");
        EXPECT_EQ(e.message(), "The statement ran longer than the time limit of 1 seconds and was cancelled");
        EXPECT_EQ(path.open(*c, "select count(*) from big"), (QList<QStringList>{{"4096"}}));
        EXPECT_NO_THROW(path.exec(*c, "update big set n = n where n = 1"));
    }
}

// SIGTERM and SIGINT during a statement that would run for hours: the server still exits cleanly.
TEST(SessionFaults, StopSignalDuringALongStatementExits) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ServerProcess server;
        auto c = server.socketClient();
        createBigTable(*c);
        Frame f;
        f.messageId = 99;
        f.payload = encodeMessage(DispatchCall{QString(), DispOpenSql, {Value::wideString(kEndless)}});
        c->sendRaw(FrameCodec::encode(f));
        QThread::msleep(500);
        EXPECT_EQ(server.stop(signal), 0);
        EXPECT_FALSE(server.running());
    }
}

// The server object's own stop, as its owner calls it, with a statement running on a connection.
TEST(SessionFaults, StopInProcessDuringALongStatementReturns) {
    nettest::ensureApplication();
    QTemporaryDir dir;
    appserver::ServerSettings settings;
    settings.databasePath = dir.filePath("stop.db");
    settings.socketPort = 0;
    settings.superTcpPort = 0;
    settings.logLevel = appserver::LogLevel::Error;
    demo::createDemoDatabase(settings.databasePath); // its accounts sign in
    appserver::AppServer server(settings);
    ASSERT_TRUE(server.listen()) << server.errorText().toStdString();
    const quint16 port = server.superTcpPort();

    std::atomic<bool> running{false};
    std::atomic<bool> done{false};
    QString answer;
    std::thread client([&] {
        try {
            SyncClient c;
            c.connectTo("127.0.0.1", port);
            EXPECT_TRUE(nettest::login(c, nettest::userInfoFor(c.clientId())));
            EXPECT_EQ(c.signIn(true, nettest::demoUser(), nettest::demoPassword()), 0);
            createBigTable(c, kPaths[1]);
            running = true;
            superTcpOpen(c, kEndless);
        } catch (const Error& e) {
            answer = e.message();
        }
        done = true;
    });
    // The listener accepts on this thread, so it runs the event loop until the statement runs.
    QElapsedTimer wait;
    wait.start();
    while (!running && !done && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(running);
    QThread::msleep(500);
    QElapsedTimer stopping;
    stopping.start();
    server.stop(QStringLiteral("test"));
    EXPECT_LT(stopping.elapsed(), 5000);
    client.join();
    EXPECT_EQ(answer, "The server is stopping; the statement was interrupted");
}

TEST(SessionFaults, OversizedResultIsAnErrorAndTheSessionGoesOn) {
    QTemporaryDir dir;
    const QString log = dir.filePath("server.log");
    ServerProcess server({"--max-frame", "65536", "--server-kind", "provider"}, log);
    {
        auto c = server.socketClient();
        kPaths[0].exec(*c, "create table wide(t nvarchar(600))");
        kPaths[0].exec(*c, "insert into wide values(replicate('w', 500))");
        for (int i = 0; i < 8; ++i)
            kPaths[0].exec(*c, "insert into wide select t from wide");
    }
    // 256 rows of 500 characters: about 130 KB, twice the limit.
    const struct {
        const char* name;
        int path;
        std::function<void(SyncClient&)> call;
    } cases[] = {
        {"SQL-command call", 0, [](SyncClient& c) { kPaths[0].open(c, "select t from wide"); }},
        {"rows read before a later statement", 0,
         [](SyncClient& c) { kPaths[0].open(c, "select t from wide update wide set t = t where 1 = 0"); }},
        {"OpenSql", 1, [](SyncClient& c) { kPaths[1].open(c, "select t from wide"); }},
        {"provider, all rows", 2, [](SyncClient& c) { kPaths[2].open(c, "select t from wide"); }},
        {"provider, the rest after the first packet", 2,
         [](SyncClient& c) {
             c.provider({"dsp1", ProviderOp::Open, "select t from wide", 100, Value()});
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = clientFor(server, kPaths[k.path]);
        const RemoteError e = remoteErrorOf([&] { k.call(*c); });
        EXPECT_EQ(e.remoteClass(), "EMessageTooLarge");
        EXPECT_EQ(e.message(), "Message from server too large");
        EXPECT_EQ(kPaths[k.path].open(*c, "select count(*) from wide"), (QList<QStringList>{{"256"}}));
    }
    server.stop();
    const QStringList lines = readFile(log).split('\n');
    int errors = 0;
    for (const QString& line : lines) {
        if (line.contains("EMessageTooLarge")) {
            EXPECT_TRUE(line.contains(" ERROR ")) << line.toStdString();
            EXPECT_TRUE(line.contains(" rows=-1 ")) << line.toStdString();
            ++errors;
        }
    }
    EXPECT_EQ(errors, 5);
}
