// Self-update end to end: the server's version policy in each mode, the update-check button's
// question and answers, and real downloads of a program cut into chunks, checked before the swap.

#include "app/update/download.h"
#include "app/update/versionpolicy.h"
#include "appfixture.h"
#include "core/fileversion.h"
#include "core/session.h"
#include "core/system.h"
#include "server/rdm.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace qadrex {
namespace {

using testing::AppServer;
using testing::ChunkRow;
using testing::dialogTexts;

// Chunks of the test program; small enough that even a small file spans several.
constexpr int kChunk = 4096;

// The version the test program carries: newer than the client's own.
const QString kPayloadVersion = QStringLiteral(QADREX_TEST_PAYLOAD_VERSION);

QByteArray payload() {
    QFile file(QStringLiteral(QADREX_TEST_PAYLOAD));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateTest : public testing::AppTest {
protected:
    QString newFileName() const {
        return QStringLiteral("i") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    }
    QString newFilePath() const { return m_dir.filePath(newFileName()); }
    QString backupPath() const { return m_dir.filePath(QStringLiteral("qadrex_q.old")); }
};

TEST_F(UpdateTest, VersionPolicyModesAndStates) {
    const QByteArray program = payload();
    const QString newer = kPayloadVersion;
    const QString running = QStringLiteral("1.0.0.1"); // the version the fixture's client runs ("0.01")
    struct Case {
        QString policy, allowed;
        QString published; // version of the chunks in the update table; "" = none
        std::optional<Dialogs::Answer> answer;
        QStringList texts;
        QString allowedAnswer; // what the server answers as allowed versions
        bool refuse;
        bool updated;
        bool ended;
    };
    const QString ask = QStringLiteral("发现新的版本,是否现在更新?");
    const Case cases[] = {
        {QStringLiteral("自动更新^拒绝登录"),
         QStringLiteral("0.02^0.03"),
         newer,
         {},
         {},
         QStringLiteral("0.02^0.03"),
         true,
         true,
         true},
        {QStringLiteral("提醒^"),
         QStringLiteral("0.02^0.03"),
         newer,
         Dialogs::Answer::Ok,
         {ask},
         QStringLiteral("0.02^0.03"),
         false,
         true,
         true},
        {QStringLiteral("提醒^拒绝登录"),
         QStringLiteral("0.02^0.03"),
         newer,
         Dialogs::Answer::Cancel,
         {ask},
         QStringLiteral("0.02^0.03"),
         true,
         false,
         false},
        {QStringLiteral("忽略^"),
         QStringLiteral("0.02^0.01"),
         newer,
         {},
         {},
         QStringLiteral("0.02^0.01"),
         false,
         false,
         false},
        {QStringLiteral("忽略^其他"),
         QStringLiteral("0.02^0.03"),
         newer,
         {},
         {QStringLiteral("当前版本被服务器拒绝登录!")},
         QStringLiteral("0.02^0.03"),
         false,
         false,
         true},
        // No allowed versions: nothing is decided.
        {QStringLiteral("自动更新^拒绝登录"), QString(), newer, {}, {}, QString(), false, false, false},
        // An allowed client is never asked to update, whatever the mode.
        {QStringLiteral("自动更新^拒绝登录"),
         QStringLiteral("0.01^0.02"),
         newer,
         {},
         {},
         QStringLiteral("0.01^0.02"),
         true,
         false,
         false},
        // The update table holds the running version: nothing to update to, and the client may sign in.
        {QStringLiteral("自动更新^拒绝登录"),
         QStringLiteral("0.05^0.06"),
         running,
         {},
         {},
         QStringLiteral("0.05^0.01"),
         true,
         false,
         false},
        // Nothing published: the reminder does not ask.
        {QStringLiteral("提醒^"),
         QStringLiteral("0.05^0.06"),
         QString(),
         {},
         {},
         QStringLiteral("0.05^0.06"),
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy.toStdString() + " " + c.allowed.toStdString() + " " +
                     c.published.toStdString());
        AppServer server(QStringLiteral("sql"), {QStringLiteral("--version-policy"), c.policy,
                                                 QStringLiteral("--allowed-versions"), c.allowed});
        if (!c.published.isEmpty())
            testing::insertChunks(server.databasePath(), testing::cutIntoChunks(program, kChunk, 0, 1),
                                  c.published);
        for (const bool superTcp : {false, true}) {
            ASSERT_TRUE(connect(server, superTcp));
            m_dialogs.clearCalls();
            m_swaps.clear();
            m_killedPrograms.clear();
            Session.RefuseOtherVersions = !c.refuse;
            if (c.answer)
                m_dialogs.pushAnswer(*c.answer);
            CheckVersionPolicy();
            EXPECT_EQ(dialogTexts(m_dialogs), c.texts);
            EXPECT_EQ(Session.AllowedVersions, c.allowedAnswer);
            if (!c.allowed.isEmpty()) {
                EXPECT_EQ(Session.RefuseOtherVersions, c.refuse);
            }
            EXPECT_EQ(m_swaps, c.updated ? QStringList{newFileName()} : QStringList());
            EXPECT_EQ(m_killedPrograms, c.ended ? QStringList{QStringLiteral("qadrex_q")} : QStringList());
            FreeRdm();
        }
    }
}

TEST_F(UpdateTest, RunningVersionIsNeverDownloadedAgain) {
    AppServer server(QStringLiteral("provider"));
    // The table offers the running version, written with other zeros.
    testing::insertChunks(server.databasePath(), testing::cutIntoChunks(payload(), kChunk, 0, 1),
                          QStringLiteral("1.00.0.01"));
    for (const bool superTcp : {false, true}) {
        SCOPED_TRACE(superTcp);
        ASSERT_TRUE(connect(server, superTcp));
        EXPECT_FALSE(NewVersionPublished(rdm()->dt1, QStringLiteral("仓储管理(查询端)")));
        EXPECT_FALSE(DownloadNewVersion(rdm()->dt1, QStringLiteral("仓储管理(查询端)")));
        // The forced update finds nothing either and leaves the program running.
        ForcedUpdate();
        EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogTexts(m_dialogs).join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(newFilePath()));
        EXPECT_TRUE(m_swaps.isEmpty());
        EXPECT_EQ(m_quits, 0);
        FreeRdm();
    }
    // Without a connection the forced update does nothing at all.
    ForcedUpdate();
    EXPECT_EQ(m_quits, 0);
}

TEST_F(UpdateTest, ProgramFolderThatCannotBeWrittenSaysSo) {
    AppServer server(QStringLiteral("sql"));
    testing::insertChunks(server.databasePath(), testing::cutIntoChunks(payload(), kChunk, 0, 1),
                          kPayloadVersion);
    // A folder that does not exist cannot take the new file (root may write anywhere else).
    m_programPath = m_dir.filePath(QStringLiteral("gone/qadrex_q"));
    ASSERT_TRUE(connect(server));
    EXPECT_FALSE(DownloadNewVersion(rdm()->dt1, QStringLiteral("仓储管理(查询端)")));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    const DialogCall& call = m_dialogs.calls()[0];
    EXPECT_TRUE(call.text.startsWith(QStringLiteral("新版本不能保存,本次不更新:\n不能创建文件") +
                                     m_dir.filePath(QStringLiteral("gone/i"))))
        << call.text.toStdString();
    EXPECT_FALSE(call.text.contains(QStringLiteral("校验")));
    EXPECT_EQ(call.icon, Dialogs::Icon::Warning);
    EXPECT_EQ(call.caption, ApplicationTitle());
    EXPECT_TRUE(m_swaps.isEmpty());
}

TEST_F(UpdateTest, DownloadWithGapsInTheIdsGivesTheExactFile) {
    AppServer server(QStringLiteral("sql"));
    const QByteArray program = payload();
    ASSERT_GT(program.size(), 3 * kChunk) << "the test program should span several chunks";
    // Ids 5, 8, 11, ...: a layout the one-row-per-offset query got wrong.
    testing::insertChunks(server.databasePath(), testing::cutIntoChunks(program, kChunk, 5, 3),
                          kPayloadVersion, FileSha256(QStringLiteral(QADREX_TEST_PAYLOAD)).toUpper());
    // Another product's chunks in between do not mix in.
    testing::insertChunks(server.databasePath(), {ChunkRow{7, QByteArray("other"), false}},
                          QStringLiteral("9.9.9.9"), QString(), QStringLiteral("其他产品"));
    for (const bool superTcp : {false, true}) {
        SCOPED_TRACE(superTcp);
        QFile::remove(backupPath());
        m_swaps.clear();
        ASSERT_TRUE(connect(server, superTcp));
        ASSERT_TRUE(DownloadNewVersion(rdm()->dt1, QStringLiteral("仓储管理(查询端)")))
            << dialogTexts(m_dialogs).join(u'|').toStdString();
        EXPECT_TRUE(m_dialogs.calls().isEmpty());
        EXPECT_EQ(readAll(newFilePath()), program);
        EXPECT_EQ(m_swaps, QStringList{newFileName()});
        EXPECT_EQ(readAll(backupPath()), QByteArray("the running program"));
        FreeRdm();
    }
    // An existing backup is kept as it is.
    QFile backup(backupPath());
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly | QIODevice::Truncate));
    backup.write("older backup");
    backup.close();
    ASSERT_TRUE(connect(server));
    ASSERT_TRUE(DownloadNewVersion(rdm()->dt1, QStringLiteral("仓储管理(查询端)")));
    EXPECT_EQ(readAll(backupPath()), QByteArray("older backup"));
}

TEST_F(UpdateTest, DownloadThatFailsItsChecksChangesNothing) {
    const QByteArray program = payload();
    const QString ours = kPayloadVersion;
    const QString sum = FileSha256(QStringLiteral(QADREX_TEST_PAYLOAD));
    QList<ChunkRow> withHole = testing::cutIntoChunks(program, kChunk, 0, 1);
    withHole[1].null = true;
    struct Case {
        const char* name;
        QList<ChunkRow> rows;
        QString version;
        QString checksum;
        QString reason;
    };
    const Case cases[] = {
        {"missing chunk", withHole, ours, QString(), QStringLiteral("新版本的第2块数据缺失")},
        {"wrong version", testing::cutIntoChunks(program, kChunk, 0, 1), QStringLiteral("9.9.9.9"), QString(),
         QStringLiteral("不符")},
        {"bad checksum", testing::cutIntoChunks(program, kChunk, 0, 1), ours, QString(64, QLatin1Char('0')),
         QStringLiteral("新版本文件校验码不符")},
        {"not our program", testing::cutIntoChunks(QByteArray(10000, 'x'), kChunk, 0, 1), ours, QString(),
         QStringLiteral("下载的文件不是本软件的程序")},
    };
    QFile backup(backupPath());
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("older backup");
    backup.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppServer server(QStringLiteral("sql"));
        testing::insertChunks(server.databasePath(), c.rows, c.version, c.checksum);
        ASSERT_TRUE(connect(server));
        m_dialogs.clearCalls();
        EXPECT_FALSE(DownloadNewVersion(rdm()->dt1, QStringLiteral("仓储管理(查询端)")));
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        EXPECT_TRUE(m_dialogs.calls()[0].text.contains(c.reason)) << m_dialogs.calls()[0].text.toStdString();
        EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Warning);
        EXPECT_FALSE(QFile::exists(newFilePath()));
        EXPECT_TRUE(m_swaps.isEmpty());
        EXPECT_EQ(readAll(backupPath()), QByteArray("older backup"));
        EXPECT_EQ(readAll(m_programPath), QByteArray("the running program"));
        FreeRdm();
    }
}

TEST_F(UpdateTest, ForcedUpdateDownloadsAndEndsNormally) {
    AppServer server(QStringLiteral("provider"));
    const QByteArray program = payload();
    testing::insertChunks(server.databasePath(), testing::cutIntoChunks(program, kChunk, 0, 1),
                          kPayloadVersion);
    ASSERT_TRUE(connect(server));
    ForcedUpdate();
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << dialogTexts(m_dialogs).join(u'|').toStdString();
    EXPECT_EQ(readAll(newFilePath()), program);
    EXPECT_EQ(m_swaps, QStringList{newFileName()});
    EXPECT_EQ(m_quits, 1);
    // Ended normally: no copy of the program is killed.
    EXPECT_TRUE(m_killedPrograms.isEmpty());
}

TEST(VerifyDownloadTest, Rules) {
    DownloadFacts good;
    good.ids = {3, 4, 9};
    good.chunkSizes = {kChunk, kChunk, 10};
    good.fileSize = 2 * kChunk + 10;
    good.announcedVersion = QStringLiteral("1.2.0.3");
    good.fileVersion = QStringLiteral("1.2.0.3");
    good.checksum = QStringLiteral("AB12");
    good.fileChecksum = QStringLiteral("ab12");
    EXPECT_EQ(VerifyDownload(good), QString());
    struct Case {
        const char* name;
        std::function<void(DownloadFacts&)> change;
        bool passes;
    };
    const Case cases[] = {
        {"repeated id",
         [](DownloadFacts& f) {
             f.ids = {3, 3, 9};
         },
         false},
        {"ids out of order",
         [](DownloadFacts& f) {
             f.ids = {3, 9, 4};
         },
         false},
        {"chunk not fetched", [](DownloadFacts& f) { f.chunkSizes.removeLast(); }, false},
        {"empty chunk", [](DownloadFacts& f) { f.chunkSizes[1] = 0; }, false},
        {"size differs", [](DownloadFacts& f) { f.fileSize += 1; }, false},
        {"no marker", [](DownloadFacts& f) { f.fileVersion.clear(); }, false},
        {"nothing announced", [](DownloadFacts& f) { f.announcedVersion.clear(); }, false},
        {"other version", [](DownloadFacts& f) { f.announcedVersion = QStringLiteral("2.2.0.3"); }, false},
        {"same version written with zeros",
         [](DownloadFacts& f) { f.announcedVersion = QStringLiteral("1.02.0.03"); }, true},
        {"checksum differs", [](DownloadFacts& f) { f.fileChecksum = QStringLiteral("ab13"); }, false},
        {"no checksum announced", [](DownloadFacts& f) { f.checksum.clear(); }, true},
    };
    for (const Case& c : cases) {
        DownloadFacts f = good;
        c.change(f);
        EXPECT_EQ(VerifyDownload(f).isEmpty(), c.passes) << c.name;
    }
}

TEST_F(UpdateTest, UpdateCheckButton) {
    struct Case {
        QString serverVersion; // "" = no rows
        Dialogs::Answer answer;
        QString text;
        Dialogs::Icon icon;
        bool updated;
    };
    const QByteArray program = payload();
    const Case cases[] = {
        {QString(), Dialogs::Answer::Ok, QStringLiteral("服务器未有更新信息!"), Dialogs::Icon::Information,
         false},
        {ProgramFileVersion(), Dialogs::Answer::Ok, QStringLiteral("服务器版本与当前版本一致,不需更新!"),
         Dialogs::Icon::Information, false},
        {ProgramFileVersion() + QStringLiteral("x"), Dialogs::Answer::Cancel,
         QStringLiteral("服务器版本号:%1x\r当前版本号:   %1\r是否更新?").arg(ProgramFileVersion()),
         Dialogs::Icon::Question, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        AppServer server(QStringLiteral("sql"));
        if (!c.serverVersion.isEmpty())
            testing::insertChunks(server.databasePath(), testing::cutIntoChunks(program, kChunk, 0, 1),
                                  c.serverVersion);
        testing::prepareSession(server, false);
        Session.FileVersion = ProgramFileVersion();
        m_dialogs.clearCalls();
        m_dialogs.pushAnswer(c.answer);
        ManualUpdateCheck();
        ASSERT_EQ(m_dialogs.calls().size(), 1);
        EXPECT_EQ(m_dialogs.calls()[0].text, c.text);
        EXPECT_EQ(m_dialogs.calls()[0].icon, c.icon);
        EXPECT_EQ(m_dialogs.calls()[0].caption, ApplicationTitle());
        EXPECT_EQ(rdm(), nullptr);
        EXPECT_TRUE(m_swaps.isEmpty());
    }
    // Offered and accepted: downloaded, swap scheduled and the program ended.
    AppServer server(QStringLiteral("sql"));
    testing::insertChunks(server.databasePath(), testing::cutIntoChunks(program, kChunk, 0, 1),
                          kPayloadVersion);
    testing::prepareSession(server, true);
    Session.FileVersion = QStringLiteral("0.9.0.0");
    m_dialogs.clearCalls();
    m_dialogs.pushAnswer(Dialogs::Answer::Ok);
    ManualUpdateCheck();
    EXPECT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_swaps, QStringList{newFileName()});
    EXPECT_EQ(m_killedPrograms, QStringList{QStringLiteral("qadrex_q")});
}

} // namespace
} // namespace qadrex
