#pragma once

#include "../server/serverfixture.h"

#include <QString>
#include <QStringList>

namespace qadrex::testing {

/** The appserver of a kind ("sql" or "provider", demo database) shared by the tests of one program. */
AppServer& SharedServer(const QString& kind = QStringLiteral("sql"));

/** Connects the client's data module to the shared server of a kind over a transport. */
void ConnectClient(bool superTcp, const QString& kind = QStringLiteral("sql"));

/** Test names of a transport and server kind ("socket_sql"). */
std::string LinkName(const LinkSetup& setup);

/** Ends the session and frees the data module. */
void DisconnectClient();

/** Runs a statement that returns no rows. */
void Execute(const QString& sql);

/** The rows of a query, each as its values' texts joined by "|". */
QStringList QueryRows(const QString& sql);

} // namespace qadrex::testing
