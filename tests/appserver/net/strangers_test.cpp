// What strangers can do to the server with frames and connections alone: compressed bombs,
// connections that never send a request, and one address taking every place.
#include "core/processes.h"
#include "protocol/contract.h"
#include "protocol/errors.h"
#include "protocol/framecodec.h"
#include "serverprocess.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

using namespace qadrex;
using namespace qadrex::protocol;
using qadrex::nettest::ServerProcess;

namespace {

// A compressed request frame whose zlib stream inflates to `inflated` zero bytes while its
// header declares `declared` bytes.
QByteArray compressedBomb(qsizetype inflated, std::uint32_t declared) {
    const QByteArray zeros(inflated, '\0');
    uLongf packedLength = compressBound(uLong(zeros.size()));
    QByteArray body(4 + qsizetype(packedLength), Qt::Uninitialized);
    qToLittleEndian<std::uint32_t>(declared, body.data());
    compress2(reinterpret_cast<Bytef*>(body.data() + 4), &packedLength,
              reinterpret_cast<const Bytef*>(zeros.constData()), uLong(zeros.size()), 9);
    body.resize(4 + qsizetype(packedLength));
    QByteArray frame("QDXF\x01\x01\x00\x00", 8);
    char raw[4];
    qToLittleEndian<std::uint32_t>(1, raw);
    frame.append(raw, 4);
    qToLittleEndian<std::uint32_t>(std::uint32_t(body.size()), raw);
    frame.append(raw, 4);
    return frame + body;
}

std::unique_ptr<appserver::SyncClient> connectFrom(const char* source, quint16 port) {
    auto c = std::make_unique<appserver::SyncClient>();
    c->socket().bind(QHostAddress(QString::fromLatin1(source)));
    c->connectTo(QStringLiteral("127.0.0.1"), port);
    return c;
}

QString version(appserver::SyncClient& c, bool superTcp) {
    return superTcp ? c.service(names::kKeService, "GetAppver").value("Result").toText()
                    : c.dispatch("getappver").result.toText();
}

// The server refuses a connection over a limit with a notice, then closes it.
bool refused(appserver::SyncClient& c) {
    try {
        c.dispatch("getappver");
        return false;
    } catch (const RemoteError& e) {
        return e.message() == "Server queue full";
    } catch (const TransportError&) {
        return true; // the close overtook the notice
    }
}

} // namespace

// Each of sixteen connections sends a few dozen KB that inflate to 64 MiB; the server must not
// inflate them all at once, and keeps serving.
TEST(Strangers, CompressedBombsAreRefusedWithinBoundedMemory) {
    constexpr int kConnections = 16;
    constexpr qsizetype kRequestLimit = 4 * 1024 * 1024; // the default
    constexpr qsizetype kHuge = 64 * 1024 * 1024 - 64;
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const qint64 before = PeakResidentKiB(server.pid());
    ASSERT_GT(before, 0);

    struct Bomb {
        const char* name;
        QByteArray frame;
    };
    const Bomb bombs[] = {
        {"declares what it inflates to", compressedBomb(kHuge, std::uint32_t(kHuge))},
        {"declares little, inflates to much", compressedBomb(kHuge, 1024)},
        {"declares the limit, inflates past it", compressedBomb(kHuge, std::uint32_t(kRequestLimit))},
    };
    for (const Bomb& bomb : bombs) {
        std::vector<std::unique_ptr<appserver::SyncClient>> clients;
        for (int i = 0; i < kConnections; ++i) {
            clients.push_back(std::make_unique<appserver::SyncClient>());
            clients.back()->connectTo("127.0.0.1", i % 2 ? server.superTcpPort() : server.socketPort());
        }
        for (auto& c : clients)
            c->sendRaw(bomb.frame);
        for (auto& c : clients)
            EXPECT_TRUE(c->waitForClosed(20000)) << bomb.name;
    }
    [[maybe_unused]] const qint64 after = PeakResidentKiB(server.pid());
    // At most one request limit per connection in flight (plus the doubling of the last step).
    // Under AddressSanitizer freed buffers stay in its quarantine, so only the plain build measures.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(after - before, kConnections * 2 * kRequestLimit / 1024)
        << "peak resident memory grew from " << before << " KiB to " << after << " KiB";
#endif

    auto normal = server.superTcpClient();
    normal->setCompressionLevel(6);
    EXPECT_EQ(version(*normal, true), "3.0.0.D1");
    // A compressed request of honest size is still taken.
    const auto answer =
        normal->service(names::kKeService, "OpenSql",
                        {{"DBName", Value::wideString("q")},
                         {"sql", Value::wideString("select len('" + QString(2000, 'x') + "') as n")},
                         {"UseTransAction", Value::boolean(false)},
                         {"UseCompress", Value::integer(0)}});
    EXPECT_EQ(nettest::packetRows(answer.value("Result").toBytes()), QList<QStringList>{{"2000"}});
    EXPECT_EQ(version(*server.socketClient(), false), "3.0.0.D1");
}

// A request frame larger than the request limit closes the connection, compressed or not.
TEST(Strangers, RequestsOverTheRequestLimitCloseTheConnection) {
    ServerProcess server({"--max-request", "65536"});
    Frame big;
    big.messageId = 1;
    big.payload = encodeMessage(DispatchCall{"getappver", 0, {Value::wideString(QString(70000, 'a'))}});
    const QByteArray sizes[] = {FrameCodec::encode(big), FrameCodec::encode(big, 6)};
    for (const QByteArray& frame : sizes) {
        appserver::SyncClient c;
        c.connectTo("127.0.0.1", server.socketPort());
        c.sendRaw(frame);
        EXPECT_TRUE(c.waitForClosed(5000)) << frame.size();
    }
    EXPECT_EQ(version(*server.socketClient(), false), "3.0.0.D1");
}

// A connection must complete its first frame in time: silent, half-sent and dribbled frames
// are closed, a client that asked once and then thinks a while is not.
TEST(Strangers, ConnectionsWithoutAFirstRequestInTimeAreClosed) {
    ServerProcess server({"--first-frame-timeout", "1"});
    Frame hello;
    hello.messageId = 1;
    hello.payload = encodeMessage(DispatchCall{"getappver", 0, {}});
    const QByteArray frame = FrameCodec::encode(hello);

    for (quint16 port : {server.socketPort(), server.superTcpPort()}) {
        appserver::SyncClient silent;
        silent.connectTo("127.0.0.1", port);
        appserver::SyncClient half;
        half.connectTo("127.0.0.1", port);
        half.sendRaw(frame.left(10));

        appserver::SyncClient dribbling;
        dribbling.connectTo("127.0.0.1", port);
        // One byte every 300 ms: the frame would be whole only after the time-out.
        bool dribbleClosed = false;
        for (qsizetype i = 0; i < frame.size() && !dribbleClosed; ++i) {
            dribbling.sendRaw(frame.mid(i, 1));
            dribbleClosed = dribbling.waitForClosed(300);
        }
        EXPECT_TRUE(dribbleClosed || dribbling.waitForClosed(3000)) << port;
        EXPECT_TRUE(silent.waitForClosed(3000)) << port;
        EXPECT_TRUE(half.waitForClosed(3000)) << port;
    }
    // The server still serves, and a client that sent a request in time stays.
    auto early = server.socketClient();
    QThread::msleep(1500);
    EXPECT_EQ(version(*early, false), "3.0.0.D1");
}

// Silent connections from one address fill only that address's places: clients from other
// addresses are served, and the address gets its places back as its connections close.
TEST(Strangers, OneAddressCannotTakeEveryPlace) {
    constexpr int kPerAddress = 4;
    ServerProcess server({"--max-connections", "12", "--max-connections-per-address",
                          QString::number(kPerAddress), "--first-frame-timeout", "60"});
    std::vector<std::unique_ptr<appserver::SyncClient>> silent;
    for (int i = 0; i < kPerAddress; ++i)
        silent.push_back(connectFrom("127.0.0.3", i % 2 ? server.superTcpPort() : server.socketPort()));
    QThread::msleep(200);
    int refusedCount = 0;
    for (int i = 0; i < 8; ++i) {
        auto extra = connectFrom("127.0.0.3", server.socketPort());
        refusedCount += refused(*extra) ? 1 : 0;
    }
    EXPECT_EQ(refusedCount, 8);

    for (bool superTcp : {false, true}) {
        auto other = connectFrom("127.0.0.2", superTcp ? server.superTcpPort() : server.socketPort());
        if (superTcp) {
            EXPECT_TRUE(nettest::login(*other, nettest::userInfoFor(other->clientId())));
        }
        EXPECT_EQ(version(*other, superTcp), "3.0.0.D1") << superTcp;
    }

    for (auto& c : silent)
        c->disconnect();
    // The server sees the closes on its connection threads; give them a moment.
    QElapsedTimer wait;
    wait.start();
    std::unique_ptr<appserver::SyncClient> again;
    while (wait.elapsed() < 5000) {
        again = connectFrom("127.0.0.3", server.socketPort());
        if (!refused(*again))
            break;
        QThread::msleep(100);
    }
    ASSERT_TRUE(again);
    EXPECT_EQ(version(*again, false), "3.0.0.D1");
}
