// BuildReportQuery for every plan of the warehouse-in list over loopback (socket transport),
// against running the finished report query alone. The assembly reads the plan tables, the
// spread values and a place per column reference, each a round trip of its own.
// Prints key=value lines, the ratio of all assemblies to all report queries last.

#include "appserver/demo/demodatabase.h"
#include "core/dialogs.h"
#include "core/fileversion.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "reports/planstore.h"
#include "reports/reportquery.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace qadrex;

namespace {

using bench::bestOf;
using bench::print;

constexpr int kRecords = 5000;
const QString kCategory = QStringLiteral("货代进仓列表打印");
const QString kFilter =
    QStringLiteral("jcrq between '2000-01-01' and '2100-12-31 23:59:59' and hdid in(1,3,4)");

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(db);
    demo::addBulkInRecords(db, kRecords, QDate::currentDate());

    QProcess server;
    const bench::ServerPorts ports = bench::startAppServer(server, db);
    if (ports.socket == 0) {
        std::fprintf(stderr, "the appserver did not start\n");
        return 1;
    }
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    Session.DatabaseName = QStringLiteral("qadrex_q");
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(ports.socket);
    IsSuperTcp = false;
    if (!CreateRdm() || !SignInTool(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")).isEmpty()) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    PlanStore store(rdm()->dt1, rdm()->dt2, 0);
    double buildTotal = 0;
    double queryTotal = 0;
    int plan = 0;
    for (const QString& name : store.planNames(kCategory)) {
        const ReportRequest request{kCategory, name, kFilter, {}, {}, false};
        ReportPage page;
        ReportColumns columns;
        QString errorText;
        const double buildMs = bestOf(5, [&] {
            BuildReportQuery({&rdm()->dt1, &rdm()->dt2, 0}, request, page, columns, errorText);
        });
        int rows = 0;
        const double queryMs = bestOf(5, [&] {
            OpenDataSet(rdm()->dt1, page.sql);
            rows = rdm()->dt1.recordCount();
        });
        const std::string prefix = "plan" + std::to_string(++plan);
        std::printf("%s=%s\n", prefix.c_str(), qPrintable(name));
        print((prefix + "_build_ms").c_str(), buildMs);
        print((prefix + "_query_ms").c_str(), queryMs);
        print((prefix + "_rows").c_str(), rows);
        buildTotal += buildMs;
        queryTotal += queryMs;
    }
    EndSession();
    FreeRdm();
    server.terminate();
    server.waitForFinished(10000);
    for (const DialogCall& c : dialogs.calls())
        std::fprintf(stderr, "dialog: %s\n", qPrintable(c.text));
    print("build_ms", buildTotal);
    print("query_ms", queryTotal);
    print("ratio", queryTotal > 0 ? buildTotal / queryTotal : 0);
    return 0;
}
