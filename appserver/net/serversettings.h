#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace qadrex::appserver {

/** How much the server writes to its log. */
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

/** Everything the server can be told on its command line or in its config file. */
struct ServerSettings {
    QString databasePath = QStringLiteral("qadrex_q.db");
    QString bindAddress = QStringLiteral("127.0.0.1");
    int socketPort = 211;    // 0: pick a free port
    int superTcpPort = 8687; // 0: pick a free port
    // A version text with a capital "D" makes an SQL-command server, without one a provider server.
    QString versionText = QStringLiteral("3.0.0.D1");
    bool versionAsArray = false;                     // answer the version as a one-element array
    QString versionPolicy = QStringLiteral("忽略^"); // mode^state
    QString allowedVersions;                         // two version texts joined by "^"
    qint64 maxFrameSize = 64 * 1024 * 1024;
    LogLevel logLevel = LogLevel::Info;
    int maxConnections = 200;
    int idleTimeoutSeconds = 900;
    int statementTimeoutSeconds = 300; // a request's statements are cancelled after this long
    // Strangers: the largest request taken (as sent and once inflated), the time a new connection
    // has for its first whole frame, and the places one address may hold.
    qint64 maxRequestSize = 4 * 1024 * 1024;
    int firstFrameTimeoutSeconds = 10;
    int maxConnectionsPerAddress = 64;
    QString tlsCertPath;   // PEM certificate; with tlsKeyPath both transports speak TLS
    QString tlsKeyPath;    // PEM private key of that certificate
    bool insecure = false; // allows listening beyond loopback without TLS

    bool usesTls() const { return !tlsCertPath.isEmpty() || !tlsKeyPath.isEmpty(); }

    /** The file the running server writes its operator port and secret to. */
    QString operatorFilePath() const { return databasePath + QStringLiteral(".operator"); }
    /** The limit a client's frames are read with: the request limit, never above the frame limit. */
    qint64 requestFrameLimit() const { return std::min(maxRequestSize, maxFrameSize); }
};

/** What the command line asks for. */
struct CommandLine {
    enum class Action { Serve, SendMessage, Help, Version, Error };
    Action action = Action::Serve;
    ServerSettings settings;
    QString helpText;
    QString error;
    // send-message
    QString to = QStringLiteral("all");
    QString from = QStringLiteral("服务器");
    QString message;
};

/** Parses the arguments (program name first) and the config file they name. */
CommandLine parseCommandLine(const QStringList& arguments);

/** Parses a log level name (error, warning, info, debug); false when unknown. */
bool parseLogLevel(const QString& text, LogLevel& level);

} // namespace qadrex::appserver
