#pragma once

#include "protocol/contract.h"

#include <QString>

namespace qadrex {

/** The server's answer to a sign-in: the status and, when signed in, the forwarder's columns. */
struct ServerAccount {
    protocol::SignInAnswer status = protocol::SignInAnswer::NoSuchAccount;
    int forwarderId = 0; // wlhid
    QString code;        // dm
    QString name;        // mc
    QString user;        // ppu
};

/**
 * Signs the connection of rdm in with an account over the current transport; the server checks
 * the password. When signed in, the account is kept so that a new login of the supertcp channel
 * signs in again.
 */
ServerAccount SignInOnServer(const QString& user, const QString& password);

/** Checks (apply false) or makes a change of the signed-in forwarder's account name and password. */
protocol::ChangeAccountAnswer ChangeAccountOnServer(const QString& oldName, const QString& oldPassword,
                                                    const QString& newName, const QString& newPassword,
                                                    bool apply);

/**
 * The one sign-in of the programs without a window (qadrex-sql, qadrex-report, benchmarks, test
 * fixtures), on a connected rdm: signs in, fills the session's user and forwarder and tells the
 * server who is signed in. Returns "" when signed in, else the refusal message.
 */
QString SignInTool(const QString& user, const QString& password);

} // namespace qadrex
