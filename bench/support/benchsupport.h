#pragma once

#include <QProcess>
#include <QString>
#include <functional>

namespace qadrex::bench {

/** Prints one figure as key=value with three decimals and flushes, so partial runs still report. */
void print(const char* key, double value);

/** The best wall time in milliseconds of runs calls of work. */
double bestOf(int runs, const std::function<void()>& work);

/** The ports a started appserver printed; 0 when it did not come up. */
struct ServerPorts {
    quint16 socket = 0;
    quint16 superTcp = 0;
};

/**
 * Starts the appserver beside the benchmark on free ports as an SQL-command server over db
 * (created with the demo data when missing) and waits until it says it is ready. Extra
 * arguments come last, so they win (e.g. fixed ports).
 */
ServerPorts startAppServer(QProcess& process, const QString& db, int timeoutMs = 60000,
                           const QStringList& extraArgs = {});

} // namespace qadrex::bench
