#pragma once

#include "core/scripteddialogs.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace qadrex::testing {

class AppServer;

/**
 * Base of the detail-window tests: one real appserver with the demo database for the whole
 * executable, a fresh connection (rdm) per test and scripted dialogs.
 */
class DetailTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Field 0 of every row a query returns (through rdm.dt4), as text. */
    QStringList column(const QString& sql);
    /** Field 0 of the first row a query returns, as an integer; fails the test when there is none. */
    int number(const QString& sql);
    /** Runs a statement on the server. */
    void execute(const QString& sql);
    /** Inserts a row and returns its identity. */
    int insert(const QString& sql);
    /** Texts of the recorded messages. */
    QStringList messages() const;

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

} // namespace qadrex::testing
