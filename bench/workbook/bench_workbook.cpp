// bench_workbook: a 100,000-row report sheet (23 columns: 12 text, 11 numbers) pasted as one text
// block, formatted by columns, with a totals row, written to .xlsx; against a plain C program that
// writes the same cells with libxlsxwriter. Each side runs in its own child process so that its
// peak memory can be read on its own (wait4's rusage). time_* figures are CPU milliseconds of the
// timed part (the machine is shared, so wall times are printed but not compared).
#include "baseline.h"
#include "workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace qadrex;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 23;
// columns 1, 3, 5, ... up to 21 hold numbers: 11 numbers, 12 texts
bool isNumeric(int c) {
    return c % 2 == 1 && c < 22;
}

// The report's text block as the report writer builds it: captions, then one line per row.
QByteArray makeBlock() {
    static const char* const places[] = {"上海", "宁波", "深圳", "天津", "青岛", "厦门", "大连"};
    QByteArray b;
    b.reserve(kRows * 190);
    char buf[64];
    for (int c = 0; c < kColumns; ++c) {
        std::snprintf(buf, sizeof buf, "列%d", c + 1);
        b += buf;
        b += c + 1 < kColumns ? '\t' : '\r';
    }
    b += '\n';
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (isNumeric(c)) {
                if (c % 4 == 1)
                    std::snprintf(buf, sizeof buf, "%d", (r * 7 + c) % 1000);
                else
                    std::snprintf(buf, sizeof buf, "%d.%02d", (r * 13 + c) % 5000, (r + c) % 100);
                b += buf;
            } else if (c == 0) {
                std::snprintf(buf, sizeof buf, "JC%08d", r);
                b += buf;
            } else if (c % 4 == 2) {
                b += places[(r + c) % 7];
                std::snprintf(buf, sizeof buf, "货代%d", (r * 31 + c) % 997);
                b += buf;
            } else {
                std::snprintf(buf, sizeof buf, "MSKU%07d-%c", (r * 17 + c * 101) % 9999991, 'A' + c % 26);
                b += buf;
            }
            if (c + 1 < kColumns)
                b += '\t';
        }
        b += "\r\n";
    }
    return b;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of this process: unlike wall time it does not depend on what else the machine runs.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string runEngine(const QString& path) {
    const QByteArray block = makeBlock();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuMs();
    Workbook book;
    Worksheet& ws = book.worksheets(1);
    ws.range("a1").select();
    {
        const QString text = QString::fromUtf8(block);
        ws.pasteText(text);
    }
    const double pasteMs = cpuMs() - c0;
    const int last = kRows + 1, total = kRows + 2;
    for (int c = 1; c <= kColumns; ++c) {
        const QString l = columnLetters(c);
        const Range data = ws.range(l + QStringLiteral("2"), l + QString::number(total));
        if (isNumeric(c - 1)) {
            data.setNumberFormat(QStringLiteral("#,##0.00"));
            data.setHorizontalAlignment(xl::Right);
            ws.cells(total, c).setFormula(QStringLiteral("=SUM(%12:%1%2)").arg(l).arg(last));
        } else {
            data.setHorizontalAlignment(xl::Left);
        }
        ws.range(l + QStringLiteral("1")).setColumnWidth(12);
    }
    ws.cells(total, 1).setValue(QStringLiteral("合计"));
    ws.range("a1", "W1").font().setBold(true);
    const Range frame = ws.range(QStringLiteral("a1"), QStringLiteral("W%1").arg(total));
    frame.borders().setLineStyle(xl::Continuous);
    frame.borders().setWeight(xl::Thin);
    const double formatMs = cpuMs() - c0 - pasteMs;
    QString error;
    if (!book.saveAs(path, &error)) {
        std::fprintf(stderr, "engine save failed: %s\n", qPrintable(error));
        std::_Exit(1);
    }
    const double cpuTotal = cpuMs() - c0;
    char out[256];
    std::snprintf(out, sizeof out,
                  "time_engine_ms=%.1f\nwall_engine_ms=%.1f\nengine_paste_ms=%.1f\nengine_format_ms=%.1f\n"
                  "engine_write_ms=%.1f\n",
                  cpuTotal, msSince(t0), pasteMs, formatMs, cpuTotal - pasteMs - formatMs);
    return out;
}

std::string runBaseline(const QString& path, bool constantMemory) {
    QByteArray block = makeBlock();
    int numeric[kColumns];
    for (int c = 0; c < kColumns; ++c)
        numeric[c] = isNumeric(c) ? 1 : 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuMs();
    if (baseline_write(block.data(), std::size_t(block.size()), kColumns, numeric,
                       QFile::encodeName(path).constData(), constantMemory ? 1 : 0) != 0) {
        std::fprintf(stderr, "baseline write failed\n");
        std::_Exit(1);
    }
    char out[128];
    const char* key = constantMemory ? "baseline_streaming" : "baseline";
    std::snprintf(out, sizeof out, "time_%s_ms=%.1f\nwall_%s_ms=%.1f\n", key, cpuMs() - c0, key, msSince(t0));
    return out;
}

struct ChildResult {
    std::string lines;
    long maxRssKb = 0;
    bool ok = false;
};

// Runs one side in a forked child; its report comes back through a pipe.
template <typename F> ChildResult inChild(F&& work) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string s = work();
        if (write(fds[1], s.data(), s.size()) < 0)
            std::_Exit(2);
        close(fds[1]);
        std::_Exit(0);
    }
    close(fds[1]);
    ChildResult r;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.lines.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.maxRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double valueOf(const std::string& lines, const char* key) {
    const std::string k = std::string(key) + "=";
    const auto at = lines.find(k);
    return at == std::string::npos ? 0 : std::atof(lines.c_str() + at + k.size());
}

} // namespace

int main() {
    const QString dir = QDir::tempPath() + QStringLiteral("/bench_workbook_%1").arg(getpid());
    QDir().mkpath(dir);
    const QString enginePath = dir + QStringLiteral("/engine.xlsx");
    const QString basePath = dir + QStringLiteral("/baseline.xlsx");
    const ChildResult base = inChild([&] { return runBaseline(basePath, false); });
    const ChildResult streaming =
        inChild([&] { return runBaseline(basePath + QStringLiteral(".cm.xlsx"), true); });
    const ChildResult engine = inChild([&] { return runEngine(enginePath); });
    if (!base.ok || !engine.ok || !streaming.ok) {
        std::fprintf(stderr, "a benchmark child failed\n");
        return 1;
    }
    const double te = valueOf(engine.lines, "time_engine_ms"), tb = valueOf(base.lines, "time_baseline_ms");
    std::printf("rows=%d\ncolumns=%d\n", kRows, kColumns);
    std::printf("%s%s%s", base.lines.c_str(), streaming.lines.c_str(), engine.lines.c_str());
    std::printf("peak_rss_baseline_streaming_mb=%.1f\n", streaming.maxRssKb / 1024.0);
    std::printf("peak_rss_engine_mb=%.1f\npeak_rss_baseline_mb=%.1f\n", engine.maxRssKb / 1024.0,
                base.maxRssKb / 1024.0);
    std::printf("file_engine_mb=%.1f\nfile_baseline_mb=%.1f\n", QFile(enginePath).size() / 1048576.0,
                QFile(basePath).size() / 1048576.0);
    std::printf("memory_ratio=%.3f\n", double(engine.maxRssKb) / double(base.maxRssKb));
    QDir(dir).removeRecursively();
    std::printf("ratio=%.3f\n", te / tb);
    return 0;
}
