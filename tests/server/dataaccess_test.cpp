// Data access end to end: both transports against both server kinds of a real appserver.

#include "core/scripteddialogs.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "serverfixture.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <map>

namespace qadrex {
namespace {

using testing::AppServer;
using testing::LinkSetup;

class DataAccessTest : public ::testing::TestWithParam<LinkSetup> {
protected:
    static void TearDownTestSuite() { servers().clear(); }

    static std::map<QString, std::unique_ptr<AppServer>>& servers() {
        static std::map<QString, std::unique_ptr<AppServer>> s;
        return s;
    }

    void SetUp() override {
        auto& server = servers()[GetParam().kind];
        if (!server)
            server = std::make_unique<AppServer>(GetParam().kind);
        testing::prepareSession(*server, GetParam().superTcp);
        ASSERT_TRUE(testing::ConnectSignedIn()) << dialogText();
        ASSERT_EQ(Session.ServerKind, GetParam().kind == u"sql" ? 1 : 0);
        // Each test works on its own table, so the shared server's data stays independent.
        m_table = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    void TearDown() override {
        EndSession();
        FreeRdm();
    }

    bool providerServer() const { return !GetParam().superTcp && GetParam().kind == u"provider"; }

    std::string dialogText() const {
        std::string out;
        for (const DialogCall& c : m_dialogs.calls())
            out += c.text.toStdString() + "\n";
        return out;
    }

    // Creates the test's table with n rows numbered 1..n.
    void fillTable(int n) {
        ExecuteSql(
            rdm()->dt2,
            QStringLiteral("create table %1(id int identity(1,1), n int, name varchar(20))").arg(m_table));
        QStringList values;
        for (int i = 1; i <= n; ++i)
            values << QStringLiteral("(%1,'row%1')").arg(i);
        for (int i = 0; i < n; i += 50)
            ExecuteSql(rdm()->dt2, QStringLiteral("insert into %1(n,name) values %2")
                                       .arg(m_table, values.mid(i, 50).join(u',')));
    }

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    QString m_table;
};

TEST_P(DataAccessTest, OpenExecuteAndInsert) {
    DataModule& m = *rdm();
    fillTable(3);
    OpenDataSet(m.dy1, QStringLiteral("select n, name from %1 order by n").arg(m_table));
    EXPECT_TRUE(m.dy1.isOpen());
    EXPECT_EQ(m.dy1.recNo(), 1);
    EXPECT_EQ(m.dy1.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("row1"));
    EXPECT_EQ(m.dy1.fields(0).asInteger(), 1);
    EXPECT_EQ(m.dy1.recordCount(), 3);
    EXPECT_EQ(m.dy1.commandText(), QStringLiteral("select n, name from %1 order by n").arg(m_table));

    // An empty result leaves the dataset open at end of data.
    OpenDataSet(m.dy2, QStringLiteral("select n from %1 where n > 100").arg(m_table));
    EXPECT_TRUE(m.dy2.isOpen());
    EXPECT_TRUE(m.dy2.eof());
    EXPECT_EQ(m.dy2.recordCount(), 0);

    ExecuteInsert(m.dt1, QStringLiteral("insert into %1(n,name) values(4,'row4')").arg(m_table));
    EXPECT_EQ(m.dt1.fields(0).asInteger(), 4);
    ExecuteInsert(m.dt1, QStringLiteral("insert into %1(n,name) values(5,'row5')").arg(m_table));
    EXPECT_EQ(m.dt1.fields(0).asInteger(), 5);

    ExecuteSql(m.dd1, QStringLiteral("update %1 set name='x' where n=1").arg(m_table));
    OpenDataSet(m.dt1, QStringLiteral("select name from %1 where n=1").arg(m_table));
    EXPECT_EQ(m.dt1.fields(0).asString(), QStringLiteral("x"));
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogText();
}

TEST_P(DataAccessTest, FailedStatementKeepsTheDataset) {
    DataModule& m = *rdm();
    fillTable(5);
    const QString sql = QStringLiteral("select n from %1 order by n").arg(m_table);
    // dt4 has no provider anywhere, so on a provider server it also covers the dt3 path.
    for (ClientDataSet* ds : {&m.dy1, &m.dt4}) {
        OpenDataSet(*ds, sql);
        ds->setRecNo(3);
        EXPECT_THROW(OpenDataSet(*ds, QStringLiteral("select nosuchcolumn from %1").arg(m_table)), SqlError);
        EXPECT_TRUE(ds->isOpen());
        EXPECT_EQ(ds->recNo(), 3);
        EXPECT_EQ(ds->recordCount(), 5);
        EXPECT_EQ(ds->fields(0).asInteger(), 3);
        EXPECT_EQ(ds->commandText(), sql);
        EXPECT_THROW(ExecuteSql(*ds, QStringLiteral("update nosuchtable set a=1")), SqlError);
        EXPECT_EQ(ds->recNo(), 3);
    }
}

TEST_P(DataAccessTest, RefreshKeepsThePosition) {
    DataModule& m = *rdm();
    fillTable(6);
    OpenDataSet(m.dy1, QStringLiteral("select n from %1 order by n").arg(m_table));
    m.dy1.setRecNo(4);
    ExecuteSql(m.dt2, QStringLiteral("update %1 set name='y'").arg(m_table));
    RefreshDataSet(m.dy1);
    EXPECT_EQ(m.dy1.recNo(), 4);
    EXPECT_EQ(m.dy1.fields(0).asInteger(), 4);

    // Rows deleted on the server: the old position is gone, so the last record is current.
    ExecuteSql(m.dt2, QStringLiteral("delete from %1 where n > 2").arg(m_table));
    RefreshDataSet(m.dy1);
    EXPECT_EQ(m.dy1.recordCount(), 2);
    EXPECT_EQ(m.dy1.recNo(), 2);
    EXPECT_EQ(m.dy1.fields(0).asInteger(), 2);
}

TEST_P(DataAccessTest, RowsArriveInPacketsOfHundredOnProviders) {
    DataModule& m = *rdm();
    fillTable(250);
    OpenDataSet(m.dy1, QStringLiteral("select n from %1 order by n").arg(m_table));
    if (!providerServer()) {
        EXPECT_EQ(m.dy1.loadedRecordCount(), 250); // one packet with every row
        return;
    }
    EXPECT_EQ(m.dy1.providerName(), QStringLiteral("dsp10"));
    EXPECT_EQ(m.dy1.loadedRecordCount(), 100);
    for (int i = 1; i < 100; ++i)
        m.dy1.next();
    EXPECT_EQ(m.dy1.loadedRecordCount(), 100);
    m.dy1.next(); // record 101 needs the second packet
    EXPECT_EQ(m.dy1.fields(0).asInteger(), 101);
    EXPECT_EQ(m.dy1.loadedRecordCount(), 200);
    EXPECT_EQ(m.dy1.recordCount(), 250);
    m.dy1.last();
    EXPECT_EQ(m.dy1.fields(0).asInteger(), 250);
}

TEST_P(DataAccessTest, DatasetsWithoutProviderGoThroughDt3) {
    DataModule& m = *rdm();
    fillTable(3);
    OpenDataSet(m.dt3, QStringLiteral("select 'old' as tag"));
    const QString sql = QStringLiteral("select n from %1 order by n").arg(m_table);
    OpenDataSet(m.dt4, sql);
    OpenDataSet(m.dy4, sql);
    EXPECT_EQ(m.dt4.recordCount(), 3);
    EXPECT_EQ(m.dy4.recordCount(), 3);
    EXPECT_EQ(m.dy4.commandText(), sql);
    if (providerServer()) {
        EXPECT_TRUE(m.dt4.providerName().isEmpty());
        EXPECT_EQ(m.dt3.commandText(), sql); // dt3's rows were replaced
        EXPECT_EQ(m.dt3.recordCount(), 3);
    } else {
        EXPECT_EQ(m.dt3.fields(0).asString(), QStringLiteral("old"));
    }
}

TEST_P(DataAccessTest, ReadsPictures) {
    DataModule& m = *rdm();
    OpenDataSet(m.dt1, QStringLiteral("select top 1 pictureid from picture order by pictureid"));
    ASSERT_FALSE(m.dt1.eof());
    const QVariant picture = ReadPicture(m.dt1.fields(0).asInteger());
    ASSERT_TRUE(picture.isValid());
    const QByteArray bytes = picture.toByteArray();
    ASSERT_GT(bytes.size(), 100);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8")); // JPEG
    EXPECT_FALSE(ReadPicture(987654321).isValid());
    // The link goes on normally after the uncompressed read.
    OpenDataSet(m.dt1, QStringLiteral("select count(1) from picture"));
    EXPECT_GT(m.dt1.fields(0).asInteger(), 0);
}

TEST_P(DataAccessTest, KeepAliveAndSignOff) {
    DataModule& m = *rdm();
    KeepAlive();
    OpenDataSet(m.dt1, QStringLiteral("select 1 as one"));
    EXPECT_EQ(m.dt1.fields(0).asInteger(), 1);
    EndSession();
    if (GetParam().superTcp) {
        EXPECT_FALSE(m.SuperTCPChannel.connected());
    }
    EXPECT_TRUE(rdm() != nullptr); // signing off does not free the module
    KeepAlive();                   // nothing reaches the user after sign-off either
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogText();
}

INSTANTIATE_TEST_SUITE_P(
    Links, DataAccessTest,
    ::testing::Values(LinkSetup{false, QStringLiteral("sql")}, LinkSetup{false, QStringLiteral("provider")},
                      LinkSetup{true, QStringLiteral("sql")}, LinkSetup{true, QStringLiteral("provider")}),
    [](const ::testing::TestParamInfo<LinkSetup>& info) {
        return std::string(info.param.superTcp ? "supertcp_" : "socket_") + info.param.kind.toStdString();
    });

} // namespace
} // namespace qadrex
