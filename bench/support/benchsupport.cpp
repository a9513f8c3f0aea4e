#include "benchsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace qadrex::bench {

void print(const char* key, double value) {
    std::printf("%s=%.3f\n", key, value);
    std::fflush(stdout);
}

double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

ServerPorts startAppServer(QProcess& process, const QString& db, int timeoutMs,
                           const QStringList& extraArgs) {
    const QStringList args{QStringLiteral("--database"),      db,
                           QStringLiteral("--socket-port"),   QStringLiteral("0"),
                           QStringLiteral("--supertcp-port"), QStringLiteral("0"),
                           QStringLiteral("--server-kind"),   QStringLiteral("sql"),
                           QStringLiteral("--log-level"),     QStringLiteral("error")};
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/appserver"), args + extraArgs);
    QString out;
    QDeadlineTimer deadline(timeoutMs);
    while (!out.contains(QStringLiteral("\nready")) && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    ServerPorts ports;
    static const QRegularExpression re(QStringLiteral("^(socket|supertcp) port=(\\d+)$"),
                                       QRegularExpression::MultilineOption);
    auto it = re.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        (m.captured(1) == u"socket" ? ports.socket : ports.superTcp) = quint16(m.captured(2).toUInt());
    }
    return ports;
}

} // namespace qadrex::bench
