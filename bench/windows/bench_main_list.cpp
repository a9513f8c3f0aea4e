// The main window's 进仓 list over 100,000 in-stock records: "刷新(&R)" until the totals are
// shown, and a title-click sort, each against the same work on the dataset alone (loading the
// rows; building the sort index), measured in the same run. ratio = refresh / load, last.

#include "appserver/demo/demodatabase.h"
#include "core/fileversion.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "support/benchsupport.h"
#include "windows/grid/datagrid.h"
#include "windows/main/intab.h"
#include "windows/main/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qadrex;

namespace {

using bench::bestOf;
using bench::print;

constexpr int kRows = 100000;
constexpr int kRuns = 3;

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Signs the first demo forwarder in the way the login leaves the session.
bool signIn(quint16 port) {
    IsSuperTcp = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    Session.DatabaseName = QStringLiteral("qadrex_q");
    if (!CreateRdm() || !SignInTool(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")).isEmpty())
        return false;
    ClientDataSet& dt = rdm()->dt1;
    OpenDataSet(dt, QStringLiteral("select wlhid,mc from wlh where ppu='yuanhang'"));
    if (dt.isEmpty())
        return false;
    Session.ForwarderId = dt.fields(0).asInteger();
    Session.ForwarderName = dt.fields(1).asString();
    Session.ForwarderIds = {Session.ForwarderId};
    Session.ForwarderNames = {Session.ForwarderName};
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit()); // no keltra.ini of the user's
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(db);
    demo::addBulkInRecords(db, kRows, QDate::currentDate());

    QProcess server;
    const quint16 port = bench::startAppServer(server, db, 120000).socket;
    if (port == 0 || !signIn(port)) {
        std::fprintf(stderr, "the appserver did not start or refused the demo forwarder\n");
        return 1;
    }

    int rows = 0;
    double refreshMs = 1e300, loadMs = 1e300, sortMs = 1e300, indexMs = 1e300;
    {
        MainWindow window;
        window.show();
        InTab& in = *window.inTab;
        in.fromDate->setDate(QDate::currentDate().addDays(-400));
        in.statusPicker->setCurrentIndex(2); // 库存
        in.refreshButton->click();
        const QString sql = rdm()->dy1.commandText();
        QHeaderView* titles = in.recordGrid->view()->horizontalHeader();
        ClientDataSet& alone = rdm()->dt2;

        // Alternate the two sides so that both see the same machine state.
        for (int run = 0; run < kRuns; ++run) {
            loadMs = std::min(loadMs, elapsedMs([&] {
                                  OpenDataSet(alone, sql);
                                  rows = alone.recordCount();
                              }));
            refreshMs = std::min(refreshMs, elapsedMs([&] {
                                     in.refreshButton->click();
                                     QCoreApplication::processEvents();
                                 }));
            indexMs =
                std::min(indexMs, elapsedMs([&] {
                             if (alone.hasIndex(QStringLiteral("abc"))) {
                                 alone.setIndexName(QString());
                                 alone.deleteIndex(QStringLiteral("abc"));
                             }
                             alone.addIndex(QStringLiteral("abc"), QStringLiteral("jcbh"), QString(), true);
                             alone.setIndexName(QStringLiteral("abc"));
                         }));
            sortMs = std::min(sortMs, elapsedMs([&] {
                                  Q_EMIT titles->sectionClicked(0);
                                  QCoreApplication::processEvents();
                              }));
        }
        if (!window.panelText(0).endsWith(QString::number(rows)))
            std::fprintf(stderr, "the status bar shows %s for %d rows\n", qPrintable(window.panelText(0)),
                         rows);
        window.close();
    }
    server.terminate();
    server.waitForFinished(10000);
    for (const DialogCall& c : dialogs.calls())
        std::fprintf(stderr, "dialog: %s\n", qPrintable(c.text));

    print("rows", rows);
    print("load_ms", loadMs);
    print("refresh_ms", refreshMs);
    print("refresh_overhead_pct", (refreshMs / loadMs - 1) * 100);
    print("index_ms", indexMs);
    print("title_sort_ms", sortMs);
    print("sort_ratio", sortMs / indexMs);
    print("ratio", refreshMs / loadMs);
    return 0;
}
