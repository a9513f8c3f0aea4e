#include "appfixture.h"

#include "app/login/application.h"
#include "app/update/dbscripts.h"
#include "app/update/scriptsource.h"
#include "app/update/updateactions.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

#include <QFile>
#include <sqlite3.h>

namespace qadrex::testing {

void ensureProgramApplication() {
    static int argc = 1;
    static char name[] = "qadrex_q";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QadrexApplication(argc, argv);
}

QStringList dialogTexts(const ScriptedDialogs& dialogs) {
    QStringList out;
    for (const DialogCall& c : dialogs.calls())
        out << c.text;
    return out;
}

void AppTest::SetUp() {
    ensureProgramApplication();
    Session = SessionRecord();
    SysParams.clear();
    ApplyStartupValues();
    Session.IniFileName = m_dir.filePath(QStringLiteral("qadrex.ini"));
    ResetScriptVersions();
    m_programPath = m_dir.filePath(QStringLiteral("qadrex_q"));
    QFile program(m_programPath);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("the running program");
    program.close();

    UpdateActions& a = updateActions();
    a.killSelf = [this] {
        ++m_killSelf;
        throw KilledSelf();
    };
    a.killProgramCopies = [this](const QString& name) { m_killedPrograms << name; };
    a.scheduleSwap = [this](const QString& name) {
        m_swaps << name;
        return true;
    };
    a.quitApplication = [this] { ++m_quits; };
    a.programPath = [this] { return m_programPath; };
}

void AppTest::TearDown() {
    EndSession();
    FreeRdm();
    ResetUpdateActions();
    SetScriptSource(nullptr);
    SetScriptBatchObserver({});
    ResetScriptVersions();
    IsSuperTcp = false;
}

bool AppTest::connect(const AppServer& server, bool superTcp) {
    prepareSession(server, superTcp);
    Session.DatabaseName = QStringLiteral("qadrex");
    Session.FileVersion = QStringLiteral("1.0.0.1");
    return testing::ConnectSignedIn();
}

void AppTest::execute(const AppServer& server, const QString& sql) {
    const SessionRecord saved = Session;
    const bool wasSuperTcp = IsSuperTcp;
    EXPECT_TRUE(connect(server));
    ExecuteSql(rdm()->dt4, sql);
    FreeRdm();
    Session = saved;
    IsSuperTcp = wasSuperTcp;
}

QStringList AppTest::query(const AppServer& server, const QString& sql) {
    const SessionRecord saved = Session;
    const bool wasSuperTcp = IsSuperTcp;
    EXPECT_TRUE(connect(server));
    ClientDataSet& ds = rdm()->dt4;
    OpenDataSet(ds, sql);
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fields(0).asString();
    FreeRdm();
    Session = saved;
    IsSuperTcp = wasSuperTcp;
    return out;
}

void insertChunks(const QString& databasePath, const QList<ChunkRow>& rows, const QString& version,
                  const QString& checksum, const QString& title) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into newexe(newexeid,lb,fl,version,checksum) values(?,?,?,?,?)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    const QByteArray t = title.toUtf8(), v = version.toUtf8(), c = checksum.toUtf8();
    for (const ChunkRow& row : rows) {
        sqlite3_reset(st);
        if (row.id > 0)
            sqlite3_bind_int(st, 1, row.id);
        else
            sqlite3_bind_null(st, 1);
        sqlite3_bind_text(st, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        if (row.null)
            sqlite3_bind_null(st, 3);
        else
            sqlite3_bind_blob(st, 3, row.bytes.constData(), int(row.bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        if (checksum.isEmpty())
            sqlite3_bind_null(st, 5);
        else
            sqlite3_bind_text(st, 5, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

QList<ChunkRow> cutIntoChunks(const QByteArray& bytes, int size, int firstId, int step) {
    QList<ChunkRow> rows;
    int id = firstId;
    for (qsizetype at = 0; at < bytes.size(); at += size) {
        rows.append(ChunkRow{id, bytes.mid(at, size), false});
        if (firstId > 0)
            id += step;
    }
    return rows;
}

} // namespace qadrex::testing
