#pragma once

// The main window against a real appserver: a demo database shared by the suite, a fresh sign-in
// and a private temporary folder (keltra.ini) per test, scripted dialogs.

#include "../server/serverfixture.h"
#include "core/scripteddialogs.h"
#include "windows/main/mainwindow.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qadrex::testing {

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    /** Prepares the session as the login window does and signs in; false with the messages on failure. */
    bool signIn(const AppServer& server, const QString& user, const QString& password);
    /** Creates the main window and shows it (which fills the 进仓 list). */
    MainWindow& open();
    /** Runs a statement on the signed-in connection. */
    void execute(const QString& sql);
    /** Field 0 of the first row a query returns, as text. */
    QString scalar(const QString& sql);
    /** Texts of the recorded messages, in order. */
    QStringList messages() const;
    /** Writes keltra.ini in the test's temporary folder. */
    void writeKeltraIni(const QByteArray& text);

    static AppServer* s_server;
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    QTemporaryDir m_tmp;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace qadrex::testing
