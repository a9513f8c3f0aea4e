#include "reportfixture.h"

#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <gtest/gtest.h>
#include <memory>

namespace qadrex::testing {

AppServer& SharedServer() {
    static std::unique_ptr<AppServer> server;
    if (!server)
        server = std::make_unique<AppServer>(QStringLiteral("sql"));
    return *server;
}

void ConnectClient(bool superTcp) {
    prepareSession(SharedServer(), superTcp);
    ASSERT_TRUE(CreateRdm()) << "the client did not connect";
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
