// OpenDataSet of 100,000 vwjc2 rows over loopback on both transports, against the server-side
// work alone (the T-SQL layer running the query and encoding its data packet in this process).
// Prints key=value lines, the ratio of the slower transport to that baseline last.

#include "appserver/demo/demodatabase.h"
#include "appserver/net/sqlwork.h"
#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qadrex;

namespace {

using bench::bestOf;
using bench::print;

constexpr int kRows = 100000;
const QString kSql = QStringLiteral("select top 100000 * from vwjc2");

// One transport: the best whole round trip, rows and client bytes per row.
double measureClient(bool superTcp, quint16 port, const char* name) {
    IsSuperTcp = superTcp;
    Session.Protocol = superTcp ? QStringLiteral("supertcp") : QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    if (!CreateRdm() || !SignInTool(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")).isEmpty()) {
        std::fprintf(stderr, "cannot connect over %s\n", name);
        std::exit(1);
    }
    int rows = 0;
    qsizetype memory = 0;
    const double ms = bestOf(3, [&] {
        OpenDataSet(rdm()->dt1, kSql);
        rows = rdm()->dt1.recordCount();
        memory = rdm()->dt1.memoryUsage();
    });
    EndSession();
    FreeRdm();
    const std::string prefix(name);
    print((prefix + "_ms").c_str(), ms);
    print((prefix + "_rows").c_str(), rows);
    print((prefix + "_bytes_per_row").c_str(), rows > 0 ? double(memory) / rows : 0);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(db);
    demo::addBulkInRecords(db, kRows, QDate::currentDate());

    appserver::SqlWork work(db);
    int serverRows = 0;
    qsizetype packetBytes = 0;
    const double serverMs = bestOf(3, [&] {
        const appserver::PacketResult r = work.openAll(kSql);
        serverRows = r.rows;
        packetBytes = r.packet.size();
    });
    print("server_rows", serverRows);
    print("packet_bytes_per_row", serverRows > 0 ? double(packetBytes) / serverRows : 0);
    print("server_ms", serverMs);
    // The client's share without the network: decoding the same packet into a dataset.
    const QByteArray packet = work.openAll(kSql).packet;
    const double decodeMs = bestOf(3, [&] {
        ClientDataSet ds;
        ds.loadPacket(packet);
    });
    print("client_decode_ms", decodeMs);

    QProcess server;
    const bench::ServerPorts ports = bench::startAppServer(server, db);
    if (ports.socket == 0 || ports.superTcp == 0) {
        std::fprintf(stderr, "the appserver did not start\n");
        return 1;
    }
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    Session.DatabaseName = QStringLiteral("qadrex_q");
    const double socketMs = measureClient(false, ports.socket, "socket");
    const double superTcpMs = measureClient(true, ports.superTcp, "supertcp");
    server.terminate();
    server.waitForFinished(10000);
    for (const DialogCall& c : dialogs.calls())
        std::fprintf(stderr, "dialog: %s\n", qPrintable(c.text));
    print("ratio", std::max(socketMs, superTcpMs) / serverMs);
    return 0;
}
