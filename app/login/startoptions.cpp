#include "startoptions.h"

#include <QCommandLineParser>

namespace qadrex {

StartOptions ParseStartOptions(const QStringList& arguments) {
    StartOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "qadrex_q: the forwarders' warehouse query client. The options fill the login window."));
    const QCommandLineOption server(
        QStringLiteral("server"), QStringLiteral("Server address, host or host:port (e.g. 127.0.0.1:8687)."),
        QStringLiteral("address"));
    const QCommandLineOption transport(QStringLiteral("transport"),
                                       QStringLiteral("socket, or tcp (supertcp) for the TCP transport."),
                                       QStringLiteral("name"));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Prints the version and ends."));
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Prints this help and ends."));
    parser.addOptions({server, transport, version, help});
    // Without an application object yet, Qt cannot name the program itself.
    options.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("qadrex_q"));
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    options.showVersion = parser.isSet(version);
    options.showHelp = parser.isSet(help);
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return options;
    }
    options.serverAddress = parser.value(server).trimmed();
    if (parser.isSet(transport)) {
        const QString name = parser.value(transport).trimmed().toLower();
        if (name == u"socket")
            options.transportIndex = 0;
        else if (name == u"tcp" || name == u"supertcp")
            options.transportIndex = 1;
        else
            options.error =
                QStringLiteral("Unknown transport: %1 (socket or tcp)").arg(parser.value(transport));
    }
    return options;
}

} // namespace qadrex
