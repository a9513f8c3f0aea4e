#include "operatorcommand.h"
#include "protocol/errors.h"
#include "serverrun.h"
#include "serversettings.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qadrex;
using namespace qadrex::appserver;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QADREX_FILE_VERSION));
    const CommandLine cl = parseCommandLine(QCoreApplication::arguments());
    try {
        switch (cl.action) {
        case CommandLine::Action::Help:
            printLine(cl.helpText);
            return 0;
        case CommandLine::Action::Version:
            printLine(QStringLiteral("appserver %1").arg(QCoreApplication::applicationVersion()));
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "%s\n\n%s", qPrintable(cl.error), cl.helpText.toLocal8Bit().constData());
            return 2;
        case CommandLine::Action::SendMessage:
            printLine(QStringLiteral("sent to %1 session(s)")
                          .arg(sendOperatorMessage(cl.settings, cl.to, cl.from, cl.message)));
            return 0;
        case CommandLine::Action::Serve:
            return runServer(cl.settings);
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.className()), e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
