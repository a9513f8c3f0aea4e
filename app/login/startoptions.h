#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qadrex {

/** What qadrex_q is told on its command line. */
struct StartOptions {
    /** Server address to put into the login window, "host" or "host:port"; "" keeps the remembered one. */
    QString serverAddress;
    /** Transport index of the login window (0 socket, 1 supertcp); none keeps the remembered one. */
    std::optional<int> transportIndex;
    bool showVersion = false;
    bool showHelp = false;
    /** Why the arguments cannot be used; "" when they can. */
    QString error;
    QString helpText;
};

/**
 * Reads the program's arguments (program name first): --server host[:port],
 * --transport socket|tcp|supertcp, --version, --help.
 */
StartOptions ParseStartOptions(const QStringList& arguments);

} // namespace qadrex
