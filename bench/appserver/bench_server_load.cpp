// 50 concurrent supertcp sessions run list queries against a real appserver on loopback for a
// bounded time; one session alone is the baseline. Prints requests per second, the 99th
// percentile latency and the error count; the ratio is the throughput of 50 over that of one.
#include "appserver/net/syncclient.h"
#include "protocol/contract.h"
#include "protocol/errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

using namespace qadrex;
using protocol::Value;

namespace {

constexpr int kSessions = 50;
constexpr int kLoadSeconds = 5;
constexpr int kBaselineSeconds = 2;

const char* const kQueries[] = {
    "select * from vwjc2 where hdid in(1,2) and jcqr=1 and kcjs>0 order by jcrq desc",
    "select * from vwjc2 where hdid in(1,2) and jcqr=0 order by jcbh",
    "select * from vwxh where hdid in(1,2) order by xhid desc",
};

QString scramble(const QByteArray& data, const QString& key) {
    const QByteArray k = key.toUtf8();
    uint a = 0x33;
    QString out = QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    for (qsizetype i = 0; i < data.size(); ++i) {
        a = ((a + uchar(data[i])) % 255u) ^ uchar(k[i % k.size()]);
        out += QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
    }
    return out.toUpper();
}

struct Result {
    std::vector<double> latenciesMs;
    int errors = 0;
    double seconds = 0;
};

// Runs sessions in parallel for the given time and collects every request's latency.
Result run(quint16 port, int sessions, int seconds) {
    Result result;
    std::mutex mutex;
    std::atomic<bool> go{false};
    QList<QThread*> threads;
    QElapsedTimer wall;
    for (int s = 0; s < sessions; ++s) {
        threads << QThread::create([&, s] {
            std::vector<double> mine;
            int errors = 0;
            try {
                appserver::SyncClient c;
                c.connectTo(QStringLiteral("127.0.0.1"), port);
                protocol::UserInfo u;
                u.sessionId = c.clientId().toString();
                u.softlb = QStringLiteral("qadrex_q");
                u.userIdentity = scramble(u.softlb.toUtf8(), u.sessionId);
                c.service(protocol::names::kLnService, QStringLiteral("LoginApp"),
                          {{QStringLiteral("UserInfo"), protocol::toValue(u)}});
                c.signIn(true, QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo"));
                while (!go)
                    QThread::yieldCurrentThread();
                QDeadlineTimer deadline(seconds * 1000);
                for (int i = s; !deadline.hasExpired(); ++i) {
                    QElapsedTimer t;
                    t.start();
                    try {
                        c.service(
                            protocol::names::kKeService, QStringLiteral("OpenSql"),
                            {{QStringLiteral("DBName"), Value::wideString(QStringLiteral("qadrex_q"))},
                             {QStringLiteral("sql"), Value::wideString(QString::fromLatin1(kQueries[i % 3]))},
                             {QStringLiteral("UseTransAction"), Value::boolean(false)},
                             {QStringLiteral("UseCompress"), Value::integer(0)}});
                        mine.push_back(double(t.nsecsElapsed()) / 1e6);
                    } catch (const Error&) {
                        ++errors;
                    }
                }
            } catch (const Error&) {
                ++errors;
            }
            std::lock_guard lock(mutex);
            result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
            result.errors += errors;
        });
        threads.last()->start();
    }
    QThread::msleep(500); // every session connected and signed on
    wall.start();
    go = true;
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    result.seconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(result.latenciesMs.begin(), result.latenciesMs.end());
    return result;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess server;
    server.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/appserver"));
    server.setArguments({QStringLiteral("--database"), dir.filePath(QStringLiteral("load.db")),
                         QStringLiteral("--socket-port"), QStringLiteral("0"),
                         QStringLiteral("--supertcp-port"), QStringLiteral("0"),
                         QStringLiteral("--log-level"), QStringLiteral("warning")});
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    QString out;
    while (!out.contains(QStringLiteral("\nready")) && server.waitForReadyRead(60000))
        out += QString::fromUtf8(server.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("supertcp port=(\\d+)")).match(out);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "appserver did not start: %s\n", qPrintable(out));
        return 1;
    }
    const quint16 port = quint16(m.captured(1).toUInt());

    const Result one = run(port, 1, kBaselineSeconds);
    const Result many = run(port, kSessions, kLoadSeconds);
    server.terminate();
    server.waitForFinished(10000);

    const double oneRps = double(one.latenciesMs.size()) / one.seconds;
    const double manyRps = double(many.latenciesMs.size()) / many.seconds;
    std::printf("sessions=%d\n", kSessions);
    std::printf("seconds=%d\n", kLoadSeconds);
    std::printf("single_rps=%.1f\n", oneRps);
    std::printf("single_p99_ms=%.2f\n", percentile(one.latenciesMs, 0.99));
    std::printf("requests=%zu\n", many.latenciesMs.size());
    std::printf("rps=%.1f\n", manyRps);
    std::printf("p50_ms=%.2f\n", percentile(many.latenciesMs, 0.50));
    std::printf("p99_ms=%.2f\n", percentile(many.latenciesMs, 0.99));
    std::printf("errors=%d\n", many.errors + one.errors);
    std::printf("ratio=%.2f\n", manyRps / oneRps);
    return many.errors + one.errors == 0 ? 0 : 1;
}
