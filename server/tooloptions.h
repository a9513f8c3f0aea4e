#pragma once

// What the command-line tools (qadrex-sql, qadrex-report) share: the options that name a server
// and an account, and where the password comes from.

#include <QCommandLineOption>
#include <QList>
#include <QString>

namespace qadrex {

/** --host, --port, --transport and --user, with the same texts and defaults in every tool. */
struct ToolServerOptions {
    ToolServerOptions();
    QList<QCommandLineOption> all() const { return {host, port, transport, user}; }

    QCommandLineOption host;
    QCommandLineOption port;
    QCommandLineOption transport;
    QCommandLineOption user;
};

/** The environment variable that holds a tool's password. */
inline constexpr char kToolPasswordVariable[] = "QADREX_PASSWORD";

/** A tool's password: from the environment only, since a command line is visible to every local user. */
QString ToolPassword();

} // namespace qadrex
