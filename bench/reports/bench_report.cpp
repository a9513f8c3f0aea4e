// bench_report: a 100,000-row warehouse-in plan of 23 columns (totals, a count column, a merged
// column) printed to an .xlsx file through qadrex-report's code path against a real appserver,
// against fetching the same rows with OpenDataSet and writing the same cells with plain
// libxlsxwriter in constant-memory mode. Each side runs in a process of its own (this program
// started again with --side), so its peak memory is its own; the memory goal compares with
// libxlsxwriter's normal mode on the same cells. Prints the report's phases, then ratio (time of
// the report / time of the baseline) last.

#include "app/report/reportcommand.h"
#include "appserver/demo/demodatabase.h"
#include "core/fileversion.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "reports/planstore.h"
#include "reports/reportprint.h"
#include "reports/reportquery.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "server/serveraccount.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace qadrex;

namespace {

constexpr int kRecords = 100000;
constexpr int kRounds = 2;
const QString kCategory = QStringLiteral("货代进仓列表打印");
const QString kPlan = QStringLiteral("基准23列");
const QString kFilter = QStringLiteral("hdid in(1,3,4)");
const QString kUser = QStringLiteral("yuanhang");
const QString kPassword = QStringLiteral("Yh2024demo");

PlanColumn column(const char* key, const char* caption, const char* width, const char* format,
                  const char* total = "") {
    PlanColumn c;
    c.alias = QString::fromUtf8(key);
    c.field = c.display = QString::fromUtf8(caption);
    c.width = QString::fromUtf8(width);
    c.displayFormat = QString::fromUtf8(format);
    c.totalFunction = QString::fromUtf8(total);
    c.align = QStringLiteral("自动");
    return c;
}

// 23 columns of vwjc2: eight with totals, the L/F column with a count row, the forwarder merged.
PrintPlan benchPlan() {
    PrintPlan plan;
    plan.identity = {kCategory, kPlan, 0};
    plan.header = PlanHeader();
    plan.header->title = QStringLiteral("库存明细(基准)\r\n");
    plan.header->orderKeys = QStringLiteral("hd,jcbh");
    plan.header->masterDisplay = 2;
    plan.header->orientation = 2;
    plan.columns = {
        column("jcbh", "进仓编号", "13", "@"),
        column("zyh", "作业号", "10", "@"),
        column("yjrq", "预进日期", "16", "yyyy-mm-dd hh:mm"),
        column("jcrq", "进仓日期", "16", "yyyy-mm-dd hh:mm"),
        column("hd", "货代", "自动", ""),
        column("hz", "送货单位", "自动", ""),
        column("lf", "L/F", "4", "@"),
        column("hwmc", "品名", "自动", ""),
        column("hh", "货号", "10", "@"),
        column("js", "件数", "8", "0", "求和"),
        column("kcjs", "库存件数", "8", "0", "求和"),
        column("mz", "毛重", "10", "0.00", "求和"),
        column("kcmz", "库存毛重", "10", "0.00", "求和"),
        column("jz", "净重", "10", "0.00", "求和"),
        column("tj", "体积", "9", "0.000", "求和"),
        column("kctj", "库存体积", "9", "0.000", "求和"),
        column("ts", "托数", "6", "0", "求和"),
        column("bzgg", "包装规格", "10", ""),
        column("bzcc", "包装尺寸", "12", ""),
        column("wybh", "外运编号", "10", "@"),
        column("ch", "车号", "10", ""),
        column("mt", "唛头", "20", "@"),
        column("ckh", "仓库号", "6", "@"),
    };
    for (int i = 0; i < plan.columns.size(); ++i)
        plan.columns[i].position = i;
    plan.columns[4].merged = true;
    plan.columns[6].subtotal = true;
    plan.columns[6].subtotalCaption = QStringLiteral("L/F:");
    return plan;
}

bool connectTo(quint16 port) {
    IsSuperTcp = false;
    Session.Protocol = QStringLiteral("socket");
    Session.ServerAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    Session.ComputerName = GetComputerNameText();
    Session.FileVersion = ProgramFileVersion();
    return CreateRdm() && SignInTool(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")).isEmpty();
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The report through the command's code path.
int runReport(quint16 port, const QString& output) {
    ReportCommandOptions options;
    options.port = QString::number(port);
    options.user = kUser;
    options.password = kPassword;
    options.category = kCategory;
    options.plan = kPlan;
    options.where = kFilter;
    options.output = output;
    ReportTimings timings;
    options.timings = &timings;
    QTextStream errors(stderr);
    QElapsedTimer t;
    t.start();
    const int code = RunReportCommand(options, errors);
    const qint64 total = t.nsecsElapsed();
    std::printf("time=%.1f\nquery_ms=%.1f\nrows_ms=%.1f\npaste_ms=%.1f\nformat_ms=%.1f\nwrite_ms=%.1f\n",
                ms(total), ms(timings.query), ms(timings.rows), ms(timings.paste), ms(timings.format),
                ms(timings.write));
    return code;
}

// The same rows fetched with OpenDataSet and their cells written with libxlsxwriter: captions,
// typed values with the columns' formats and borders, the total row's formulas and the count row.
int runBaseline(quint16 port, const QString& output, bool constantMemory) {
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    if (!connectTo(port))
        return 1;
    ReportPage page;
    ReportColumns columns;
    QString errorText;
    if (!BuildReportQuery({&rdm()->dt1, &rdm()->dt2, 0}, {kCategory, kPlan, kFilter, {}, {}, false}, page,
                          columns, errorText))
        return 1;
    QElapsedTimer t;
    t.start();
    ClientDataSet& rows = rdm()->dt1;
    OpenDataSet(rows, page.sql);
    const int n = rows.recordCount();
    lxw_workbook_options opts{};
    opts.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray path = QFile::encodeName(output);
    lxw_workbook* wb = workbook_new_opt(path.constData(), &opts);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const int c = rows.fieldCount();
    std::vector<lxw_format*> formats(static_cast<std::size_t>(c), nullptr);
    lxw_format* caption = workbook_add_format(wb);
    format_set_border(caption, LXW_BORDER_THIN);
    for (int i = 0; i < c; ++i) {
        formats[std::size_t(i)] = workbook_add_format(wb);
        format_set_border(formats[std::size_t(i)], LXW_BORDER_THIN);
        const QByteArray f = columns.formats.value(i).toUtf8();
        if (!f.isEmpty())
            format_set_num_format(formats[std::size_t(i)], f.constData());
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), 12, nullptr);
    }
    worksheet_write_string(ws, 0, 0, "库存明细(基准)", nullptr);
    for (int i = 0; i < c; ++i)
        worksheet_write_string(ws, 3, lxw_col_t(i), columns.names.value(i).toUtf8().constData(), caption);
    std::vector<double> sums(static_cast<std::size_t>(c), 0.0);
    std::map<QString, int> counts;
    const int lf = rows.fieldIndex(QStringLiteral("lf"));
    for (int r = 0; r < n; ++r) {
        const lxw_row_t row = lxw_row_t(4 + r);
        for (int i = 0; i < c; ++i) {
            const Field field(&rows, i, r);
            lxw_format* format = formats[std::size_t(i)];
            if (field.isNull()) {
                worksheet_write_blank(ws, row, lxw_col_t(i), format);
                continue;
            }
            switch (field.dataType()) {
            case protocol::FieldType::Integer:
            case protocol::FieldType::Int64:
            case protocol::FieldType::Float:
            case protocol::FieldType::Currency: {
                const double v = field.asFloat();
                sums[std::size_t(i)] += v;
                worksheet_write_number(ws, row, lxw_col_t(i), v, format);
                break;
            }
            case protocol::FieldType::DateTime: {
                const QDateTime d = field.asDateTime();
                const double serial = double(QDate(1899, 12, 30).daysTo(d.date())) +
                                      double(d.time().msecsSinceStartOfDay()) / 86400000.0;
                worksheet_write_number(ws, row, lxw_col_t(i), serial, format);
                break;
            }
            default:
                worksheet_write_string(ws, row, lxw_col_t(i), field.asString().toUtf8().constData(), format);
            }
        }
        if (lf >= 0)
            ++counts[rows.valueAt(r, lf).toString()];
    }
    const lxw_row_t total = lxw_row_t(4 + n);
    worksheet_write_string(ws, total, 0, "合计", formats[0]);
    for (int i = 0; i < c; ++i) {
        if (columns.totals.value(i).isEmpty())
            continue;
        char name[8];
        lxw_col_to_name(name, lxw_col_t(i), 0);
        const QByteArray f =
            QStringLiteral("=SUM(%1%2:%1%3)").arg(QString::fromLatin1(name)).arg(5).arg(4 + n).toUtf8();
        worksheet_write_formula_num(ws, total, lxw_col_t(i), f.constData(), formats[std::size_t(i)],
                                    sums[std::size_t(i)]);
    }
    QString count = QStringLiteral("=\"L/F:");
    for (const auto& [value, k] : counts)
        count += value + QStringLiteral("x\"&COUNTIF(G5:G%1,\"").arg(4 + n) + value +
                 QStringLiteral("\")&\"  \"&\"");
    count += u'"';
    worksheet_write_formula(ws, total + 1, 0, count.toUtf8().constData(), nullptr);
    const bool ok = workbook_close(wb) == LXW_NO_ERROR;
    std::printf("time=%.1f\n", ms(t.nsecsElapsed()));
    EndSession();
    FreeRdm();
    return ok ? 0 : 1;
}

struct SideRun {
    std::map<std::string, double> figures;
    long peakKb = 0;
    bool ok = false;
};

// Runs this program again for one side; its figures come back on its standard output.
SideRun runSide(const char* side, quint16 port, const QString& output) {
    SideRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray portText = QByteArray::number(port);
    const QByteArray out = QFile::encodeName(output);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self.constData(), self.constData(), "--side", side, portText.constData(), out.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, std::size_t(got));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            run.figures[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--side") == 0) {
        const quint16 port = quint16(std::atoi(argv[3]));
        const QString output = QFile::decodeName(argv[4]);
        if (std::strcmp(argv[2], "report") == 0)
            return runReport(port, output);
        return runBaseline(port, output, std::strcmp(argv[2], "streaming") == 0);
    }

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(db);
    demo::addBulkInRecords(db, kRecords, QDate::currentDate());
    QProcess server;
    const bench::ServerPorts ports = bench::startAppServer(server, db);
    if (ports.socket == 0 || !connectTo(ports.socket)) {
        std::fprintf(stderr, "the appserver did not start\n");
        return 1;
    }
    PlanStore(rdm()->dt1, rdm()->dt2, 0).savePlan(benchPlan(), 0);
    OpenDataSet(rdm()->dt1, QStringLiteral("select count(*) from vwjc2 where ") + kFilter);
    const int rows = rdm()->dt1.fields(0).asInteger();
    EndSession();
    FreeRdm();

    std::map<std::string, SideRun> best;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* side : {"report", "streaming", "normal"}) {
            const SideRun run =
                runSide(side, ports.socket, dir.filePath(QString::fromLatin1(side) + ".xlsx"));
            if (!run.ok) {
                std::fprintf(stderr, "side %s failed\n", side);
                return 1;
            }
            SideRun& kept = best[side];
            if (kept.figures.empty() || run.figures.at("time") < kept.figures.at("time")) {
                const long peak = kept.peakKb;
                kept = run;
                kept.peakKb = peak;
            }
            kept.peakKb = kept.peakKb == 0 ? run.peakKb : std::min(kept.peakKb, run.peakKb);
        }
    }
    server.terminate();
    server.waitForFinished(10000);

    const SideRun& report = best["report"];
    const SideRun& streaming = best["streaming"];
    const SideRun& normal = best["normal"];
    bench::print("rows", rows);
    bench::print("columns", 23);
    for (const char* phase : {"query_ms", "rows_ms", "paste_ms", "format_ms", "write_ms"})
        bench::print(phase, report.figures.at(phase));
    bench::print("report_ms", report.figures.at("time"));
    bench::print("baseline_ms", streaming.figures.at("time"));
    bench::print("baseline_normal_ms", normal.figures.at("time"));
    bench::print("peak_rss_report_mb", report.peakKb / 1024.0);
    bench::print("peak_rss_baseline_mb", streaming.peakKb / 1024.0);
    bench::print("peak_rss_normal_mb", normal.peakKb / 1024.0);
    bench::print("memory_ratio", double(report.peakKb) / double(normal.peakKb));
    bench::print("ratio", report.figures.at("time") / streaming.figures.at("time"));
    return 0;
}
