#pragma once

#include "../server/serverfixture.h"
#include "core/scripteddialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qadrex::testing {

/** Creates the program's own application object (exceptions of handlers reach the reporter), once. */
void ensureProgramApplication();

/** Texts of the recorded dialog calls, in order. */
QStringList dialogTexts(const ScriptedDialogs& dialogs);

/**
 * Base of the tests of this folder: scripted dialogs, a private qadrex.ini, harmless update
 * actions that only count, and a clean link, session and script log afterwards.
 */
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Connects to server over the transport with the login window's start-up values; IsConnected. */
    bool connect(const AppServer& server, bool superTcp = false);
    /** Runs a statement on a fresh connection to server (the link is closed afterwards). */
    void execute(const AppServer& server, const QString& sql);
    /** Field 0 of every row a query returns on a fresh connection, as text. */
    QStringList query(const AppServer& server, const QString& sql);

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    QTemporaryDir m_dir;
    QString m_programPath;        // stand-in for the running program file
    QStringList m_swaps;          // files the update asked to swap in
    QStringList m_killedPrograms; // program names the update asked to end
    int m_killSelf = 0;
    int m_quits = 0;
};

/** Thrown by the stand-in of KillSelf, so the code after it does not run. */
struct KilledSelf {};

/** Writes chunk rows straight into the server's database file: id (0 = next), product, bytes, version,
 * checksum. */
struct ChunkRow {
    int id = 0;
    QByteArray bytes;
    bool null = false;
};
void insertChunks(const QString& databasePath, const QList<ChunkRow>& rows, const QString& version,
                  const QString& checksum = QString(),
                  const QString& title = QStringLiteral("仓储管理(查询端)"));

/** Cuts bytes into chunks of size, numbered from firstId with step (firstId 0: ids given by the database). */
QList<ChunkRow> cutIntoChunks(const QByteArray& bytes, int size, int firstId, int step);

} // namespace qadrex::testing
