#include "reportfixture.h"

#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace qadrex::testing {

AppServer& SharedServer(const QString& kind) {
    static std::map<QString, std::unique_ptr<AppServer>> servers;
    std::unique_ptr<AppServer>& server = servers[kind];
    if (!server)
        server = std::make_unique<AppServer>(kind);
    return *server;
}

void ConnectClient(bool superTcp, const QString& kind) {
    prepareSession(SharedServer(kind), superTcp);
    ASSERT_TRUE(ConnectSignedIn()) << "the client did not connect";
}

std::string LinkName(const LinkSetup& setup) {
    return std::string(setup.superTcp ? "supertcp_" : "socket_") + setup.kind.toStdString();
}

void DisconnectClient() {
    EndSession();
    FreeRdm();
}

void Execute(const QString& sql) {
    ExecuteSql(rdm()->dt3, sql);
}

QStringList QueryRows(const QString& sql) {
    ClientDataSet rows;
    OpenDataSet(rows, sql);
    QStringList lines;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList values;
        for (int i = 0; i < rows.fieldCount(); ++i)
            values << rows.fields(i).asString();
        lines << values.join(u'|');
    }
    return lines;
}

} // namespace qadrex::testing
