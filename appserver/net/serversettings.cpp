#include "serversettings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

namespace qadrex::appserver {

namespace {

struct Option {
    const char* name;
    const char* help;
    const char* valueName; // nullptr for a switch
};

// One table drives the command line, the config file keys and --help.
const Option kOptions[] = {
    {"config", "Reads settings from an INI file; command-line options win.", "file"},
    {"database", "SQLite database file; the demo database is created when it does not exist.", "file"},
    {"bind", "Address to listen on (default 127.0.0.1).", "address"},
    {"socket-port",
     "Port of the socket transport (default 211; 0 picks a free port of 1025..7000, the ports the "
     "client's socket transport reaches).",
     "port"},
    {"supertcp-port", "Port of the supertcp transport (default 8687; 0 picks a free port).", "port"},
    {"server-kind", "sql (SQL-command server) or provider; sets the default version text.", "kind"},
    {"server-version",
     "Version text reported to clients; with a capital D the server runs SQL text "
     "(default 3.0.0.D1).",
     "text"},
    {"version-array", "Report the version as a one-element array instead of a text.", nullptr},
    {"version-policy",
     "Version policy answered to clients: mode^state, e.g. 提醒^拒绝登录 "
     "(default 忽略^).",
     "policy"},
    {"allowed-versions", "The two allowed client versions joined by ^ (default empty).", "versions"},
    {"max-frame", "Largest frame accepted or sent, in bytes (default 67108864).", "bytes"},
    {"log-level", "error, warning, info or debug (default info).", "level"},
    {"max-connections", "Connections served at once (default 200).", "count"},
    {"idle-timeout", "Seconds without a request before a connection is closed (default 900).", "seconds"},
    {"statement-timeout",
     "Seconds a request's statements may run before they are cancelled with an error (default 300).",
     "seconds"},
    {"max-request",
     "Largest request a client may send, in bytes, as sent and once inflated (default 4194304).", "bytes"},
    {"first-frame-timeout", "Seconds a new connection has to send its first request (default 10).",
     "seconds"},
    {"max-connections-per-address", "Connections one client address may hold at once (default 64).", "count"},
    {"tls-cert", "PEM certificate of the server; with --tls-key both transports speak TLS.", "file"},
    {"tls-key", "PEM private key of --tls-cert (keep it readable by the server's account only).", "file"},
    {"insecure",
     "Allow --bind beyond loopback without TLS: accounts and data would cross the network in the "
     "clear.",
     nullptr},
    {"to", "send-message: all, a session id or a user name (default all).", "target"},
    {"from", "send-message: the sender shown to the clients (default 服务器).", "sender"},
};

bool toInt(const QString& text, int low, int high, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Applies one setting; returns an error text or "".
QString apply(ServerSettings& s, CommandLine& cl, const QString& name, const QString& value) {
    const auto bad = [&] { return QStringLiteral("Invalid value for %1: %2").arg(name, value); };
    if (name == u"database") {
        s.databasePath = value;
    } else if (name == u"bind") {
        s.bindAddress = value;
    } else if (name == u"socket-port") {
        if (!toInt(value, 0, 65535, s.socketPort))
            return bad();
    } else if (name == u"supertcp-port") {
        if (!toInt(value, 0, 65535, s.superTcpPort))
            return bad();
    } else if (name == u"server-kind") {
        if (value == u"sql")
            s.versionText = QStringLiteral("3.0.0.D1");
        else if (value == u"provider")
            s.versionText = QStringLiteral("3.0.0.1");
        else
            return bad();
    } else if (name == u"server-version") {
        s.versionText = value;
    } else if (name == u"version-array") {
        s.versionAsArray =
            value.isEmpty() || value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
    } else if (name == u"version-policy") {
        s.versionPolicy = value;
    } else if (name == u"allowed-versions") {
        s.allowedVersions = value;
    } else if (name == u"max-frame") {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < 1024 || v > 1024LL * 1024 * 1024)
            return bad();
        s.maxFrameSize = v;
    } else if (name == u"log-level") {
        if (!parseLogLevel(value, s.logLevel))
            return bad();
    } else if (name == u"max-connections") {
        if (!toInt(value, 1, 100000, s.maxConnections))
            return bad();
    } else if (name == u"idle-timeout") {
        if (!toInt(value, 1, 7 * 24 * 3600, s.idleTimeoutSeconds))
            return bad();
    } else if (name == u"statement-timeout") {
        if (!toInt(value, 1, 7 * 24 * 3600, s.statementTimeoutSeconds))
            return bad();
    } else if (name == u"max-request") {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok || v < 1024 || v > 1024LL * 1024 * 1024)
            return bad();
        s.maxRequestSize = v;
    } else if (name == u"first-frame-timeout") {
        if (!toInt(value, 1, 3600, s.firstFrameTimeoutSeconds))
            return bad();
    } else if (name == u"max-connections-per-address") {
        if (!toInt(value, 1, 100000, s.maxConnectionsPerAddress))
            return bad();
    } else if (name == u"tls-cert") {
        s.tlsCertPath = value;
    } else if (name == u"tls-key") {
        s.tlsKeyPath = value;
    } else if (name == u"insecure") {
        s.insecure = value.isEmpty() || value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
    } else if (name == u"to") {
        cl.to = value;
    } else if (name == u"from") {
        cl.from = value;
    }
    return {};
}

} // namespace

bool parseLogLevel(const QString& text, LogLevel& level) {
    static const char* const names[] = {"error", "warning", "info", "debug"};
    for (int i = 0; i < 4; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            level = LogLevel(i);
            return true;
        }
    }
    return false;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine cl;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The qadrex application server: serves the socket and supertcp transports over a "
        "SQLite database.\n\nCommands:\n  (none)         run the server\n"
        "  send-message   push a message to the sessions of the running server, e.g.\n"
        "                 appserver send-message --database db --to all \"qadrex_q|1.0.0.2|1\""));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const Option& o : kOptions) {
        QCommandLineOption opt(QString::fromLatin1(o.name), QString::fromUtf8(o.help));
        if (o.valueName)
            opt.setValueName(QString::fromLatin1(o.valueName));
        parser.addOption(opt);
    }
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("send-message, or nothing to serve."),
                                 QStringLiteral("[command]"));
    parser.addPositionalArgument(QStringLiteral("message"), QStringLiteral("send-message: the text to send."),
                                 QStringLiteral("[message]"));
    cl.helpText = parser.helpText();

    if (!parser.parse(arguments)) {
        cl.action = CommandLine::Action::Error;
        cl.error = parser.errorText();
        return cl;
    }
    if (parser.isSet(help)) {
        cl.action = CommandLine::Action::Help;
        return cl;
    }
    if (parser.isSet(version)) {
        cl.action = CommandLine::Action::Version;
        return cl;
    }

    // The config file first, so that options given on the command line win.
    if (parser.isSet(QStringLiteral("config"))) {
        const QString path = parser.value(QStringLiteral("config"));
        if (!QFileInfo::exists(path)) {
            cl.action = CommandLine::Action::Error;
            cl.error = QStringLiteral("Config file not found: %1").arg(path);
            return cl;
        }
        QSettings ini(path, QSettings::IniFormat);
        for (const Option& o : kOptions) {
            const QString name = QString::fromLatin1(o.name);
            if (name == u"config" || !ini.contains(name))
                continue;
            const QString err = apply(cl.settings, cl, name, ini.value(name).toString());
            if (!err.isEmpty()) {
                cl.action = CommandLine::Action::Error;
                cl.error = err + QStringLiteral(" (in %1)").arg(path);
                return cl;
            }
        }
    }
    // server-kind before server-version, so an explicit version text wins.
    for (const Option& o : kOptions) {
        const QString name = QString::fromLatin1(o.name);
        if (name == u"config" || !parser.isSet(name))
            continue;
        const QString err = apply(cl.settings, cl, name, o.valueName ? parser.value(name) : QString());
        if (!err.isEmpty()) {
            cl.action = CommandLine::Action::Error;
            cl.error = err;
            return cl;
        }
    }

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        if (positional[0] != u"send-message" || positional.size() != 2) {
            cl.action = CommandLine::Action::Error;
            cl.error = positional[0] == u"send-message"
                           ? QStringLiteral("send-message needs exactly one message text")
                           : QStringLiteral("Unknown command: %1").arg(positional[0]);
            return cl;
        }
        cl.action = CommandLine::Action::SendMessage;
        cl.message = positional[1];
    }
    return cl;
}

} // namespace qadrex::appserver
