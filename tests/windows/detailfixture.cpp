#include "detailfixture.h"

#include "../server/serverfixture.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/detail/photopage.h"

#include <memory>

namespace qadrex::testing {

namespace {

std::unique_ptr<AppServer>& server() {
    static std::unique_ptr<AppServer> s;
    return s;
}

// Stops the shared server after the last test, while the application object still exists.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { server().reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

} // namespace

void DetailTest::SetUp() {
    ensureApplication();
    if (!server())
        server() = std::make_unique<AppServer>(QStringLiteral("sql"));
    prepareSession(*server(), false);
    ASSERT_TRUE(ConnectSignedIn());
    SetPhotoOpener(nullptr);
}

void DetailTest::TearDown() {
    EndSession();
    FreeRdm();
}

QStringList DetailTest::column(const QString& sql) {
    ClientDataSet& ds = rdm()->dt4;
    OpenDataSet(ds, sql);
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fields(0).asString();
    return out;
}

int DetailTest::number(const QString& sql) {
    const QStringList values = column(sql);
    EXPECT_FALSE(values.isEmpty()) << sql.toStdString();
    return values.isEmpty() ? 0 : values.first().toInt();
}

void DetailTest::execute(const QString& sql) {
    ExecuteSql(rdm()->dt4, sql);
}

int DetailTest::insert(const QString& sql) {
    ClientDataSet& ds = rdm()->dt4;
    ExecuteInsert(ds, sql);
    return ds.fields(0).asInteger();
}

QStringList DetailTest::messages() const {
    QStringList out;
    for (const DialogCall& call : m_dialogs.calls())
        if (call.kind == DialogCall::Kind::Message)
            out << call.text;
    return out;
}

} // namespace qadrex::testing
