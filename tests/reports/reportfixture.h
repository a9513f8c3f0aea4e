#pragma once

#include "../server/serverfixture.h"

#include <QString>
#include <QStringList>

namespace qadrex::testing {

/** The appserver (SQL-command kind, demo database) shared by the tests of one program. */
AppServer& SharedServer();

/** Connects the client's data module to the shared server over a transport. */
void ConnectClient(bool superTcp);

/** Ends the session and frees the data module. */
void DisconnectClient();

/** Runs a statement that returns no rows. */
void Execute(const QString& sql);

/** The rows of a query, each as its values' texts joined by "|". */
QStringList QueryRows(const QString& sql);

} // namespace qadrex::testing
