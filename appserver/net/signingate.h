#pragma once

#include "accounts.h"
#include "protocol/errors.h"
#include "sqlwork.h"

#include <optional>

namespace qadrex::appserver {

/**
 * The sign-in state of one connection. Until it has signed in, a connection only reads the
 * published program (table newexe, for the client's update check before sign-in); every other
 * statement, change and picture is refused with ESignInRequired.
 */
class SignInGate {
public:
    SignInGate(SignInThrottle& throttle, const QString& databasePath, QString peerAddress);

    bool signedIn() const { return m_account.has_value(); }
    /** The signed-in forwarder; only when signedIn(). */
    const SignedInAccount& account() const { return *m_account; }

    /** Checks the account (after the throttle's wait); a failure leaves the connection signed out. */
    SignInOutcome signIn(SqlWork& sql, const QString& user, const QString& password);
    /** Checks or applies an account change of the signed-in forwarder; a new name is kept for the session. */
    AccountChangeStatus changeAccount(SqlWork& sql, const QString& oldName, const QString& oldPassword,
                                      const QString& newName, const QString& newPassword, bool apply);

    /** Raises ESignInRequired naming what was refused unless the connection has signed in. */
    void require(const QString& what) const;
    /** The work a read runs on: the connection's own once signed in, else the limited reader. */
    SqlWork& reader(SqlWork& own) { return signedIn() ? own : m_updateReader; }
    /** Runs fn on reader(own); before sign-in a refused read raises ESignInRequired. */
    template <typename Fn> auto read(SqlWork& own, const QString& what, Fn fn) -> decltype(fn(own)) {
        if (signedIn())
            return fn(own);
        try {
            return fn(m_updateReader);
        } catch (const SqlError& e) {
            refuseUnlessOwnError(what, e);
            throw;
        }
    }

private:
    void refuseUnlessOwnError(const QString& what, const SqlError& e) const;

    SignInThrottle& m_throttle;
    SqlWork m_updateReader;
    QString m_peer;
    std::optional<SignedInAccount> m_account;
};

} // namespace qadrex::appserver
