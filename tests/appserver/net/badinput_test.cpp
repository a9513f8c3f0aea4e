#include "protocol/contract.h"
#include "protocol/errors.h"
#include "protocol/framecodec.h"
#include "serverprocess.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::protocol;
using qadrex::nettest::ServerProcess;

namespace {

QByteArray frameOf(const Message& m, std::uint32_t id = 1, std::uint8_t flags = 0) {
    Frame f;
    f.messageId = id;
    f.flags = flags;
    f.payload = encodeMessage(m);
    return FrameCodec::encode(f);
}

} // namespace

// Every kind of broken input closes only the connection that sent it.
TEST(BadInput, BrokenFramesCloseOnlyThatConnection) {
    ServerProcess server({"--max-frame", "65536"});
    auto bystander = server.superTcpClient();

    QByteArray oversized = frameOf(DispatchCall{"getappver", 0, {}});
    oversized[15] = char(0x7f); // payload length far beyond the limit
    Frame badPayload;
    badPayload.payload = "\x63garbage";
    const QByteArray truncated = frameOf(DispatchCall{"getappver", 0, {}}).left(20);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closeAfterSending;
    };
    const Case cases[] = {
        {"garbage", "GET / HTTP/1.0\r\n\r\n", false},
        {"oversized", oversized.left(16), false},
        {"unknown message", FrameCodec::encode(badPayload), false},
        {"answer frame from a client", frameOf(DispatchAnswer{}, 1, FlagAnswer), false},
        {"truncated then gone", truncated, true},
    };
    for (const Case& k : cases) {
        for (quint16 port : {server.socketPort(), server.superTcpPort()}) {
            appserver::SyncClient c;
            c.connectTo("127.0.0.1", port);
            c.sendRaw(k.bytes);
            if (k.closeAfterSending)
                c.disconnect();
            else
                EXPECT_TRUE(c.waitForClosed(5000)) << k.name;
        }
    }
    // A client that asks for a large answer and leaves before reading it.
    for (int i = 0; i < 3; ++i) {
        auto c = server.socketClient();
        c->sendRaw(
            frameOf(DispatchCall{QString(), DispOpenSql, {Value::wideString("select * from picturedata")}}));
        c->disconnect();
    }
    EXPECT_EQ(bystander->service(names::kKeService, "GetAppver").value("Result").toText(), "3.0.0.D1");
    EXPECT_EQ(server.socketClient()->dispatch("getappver").result.toText(), "3.0.0.D1");
    EXPECT_TRUE(server.running());
}

TEST(BadInput, AnswerLargerThanTheFrameLimitIsARemoteError) {
    ServerProcess server({"--max-frame", "4096"});
    auto c = server.superTcpClient();
    c->service(names::kKeService, "SetCompressed", {{"UseCompressed", Value::integer(0)}});
    auto exec = [&](const QString& sql) {
        c->service(names::kKeService, "ExecSQL",
                   {{"DBName", Value::wideString("q")},
                    {"sql", Value::wideString(sql)},
                    {"UseTransaction", Value::boolean(false)}});
    };
    exec("create table big(t nvarchar(2000))");
    for (int i = 0; i < 6; ++i)
        exec(QStringLiteral("insert into big values('%1')").arg(QString(1000, QLatin1Char('a' + i))));
    try {
        c->service(names::kKeService, "OpenSql",
                   {{"DBName", Value::wideString("q")},
                    {"sql", Value::wideString("select t from big")},
                    {"UseTransAction", Value::boolean(false)},
                    {"UseCompress", Value::integer(0)}});
        FAIL() << "no error";
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), "Message from server too large");
    }
    EXPECT_EQ(c->service(names::kKeService, "GetAppver").value("Result").toText(), "3.0.0.D1");
}

TEST(BadInput, ConnectionLimitAndIdleTimeout) {
    ServerProcess server({"--max-connections", "2", "--idle-timeout", "1"});
    auto a = server.socketClient();
    auto b = server.socketClient();
    appserver::SyncClient third;
    third.connectTo("127.0.0.1", server.socketPort());
    try {
        third.dispatch("getappver");
        FAIL() << "third connection was served";
    } catch (const RemoteError& e) {
        EXPECT_EQ(e.message(), "Server queue full");
    } catch (const TransportError&) {
        // The refusal notice may be lost when the close overtakes it; the connection is gone either way.
    }
    // Idle connections are closed after the time-out, which frees the places again.
    EXPECT_TRUE(a->waitForClosed(5000));
    EXPECT_TRUE(b->waitForClosed(5000));
    EXPECT_EQ(server.socketClient()->dispatch("getappver").result.toText(), "3.0.0.D1");
}
