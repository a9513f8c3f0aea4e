#include "signingate.h"

#include "serviceerror.h"

namespace qadrex::appserver {

SignInGate::SignInGate(SignInThrottle& throttle, const QString& databasePath, QString peerAddress)
    : m_throttle(throttle), m_updateReader(databasePath, {QStringLiteral("newexe")}),
      m_peer(std::move(peerAddress)) {}

SignInOutcome SignInGate::signIn(SqlWork& sql, const QString& user, const QString& password) {
    m_account.reset();
    SignInOutcome outcome = throttledSignIn(m_throttle, sql, m_peer, user, password);
    if (outcome.status == SignInStatus::SignedIn)
        m_account = outcome.account;
    return outcome;
}

AccountChangeStatus SignInGate::changeAccount(SqlWork& sql, const QString& oldName,
                                              const QString& oldPassword, const QString& newName,
                                              const QString& newPassword, bool apply) {
    require(QStringLiteral("ChangeAccount"));
    // A wrong old password counts as a failed sign-in of that account.
    m_throttle.wait(m_peer, m_account->user);
    const AccountChangeStatus status = appserver::changeAccount(sql, m_account->forwarderId, oldName,
                                                                oldPassword, newName, newPassword, apply);
    if (status == AccountChangeStatus::WrongPassword)
        m_throttle.failed(m_peer, m_account->user, SignInThrottle::Clock::now());
    else if (status == AccountChangeStatus::Changed && apply)
        m_account->user = newName;
    return status;
}

void SignInGate::require(const QString& what) const {
    if (!signedIn())
        throw ServiceError(
            errorclass::kSignInRequired,
            QStringLiteral("%1 refused: sign in first (SignIn with account and password)").arg(what));
}

void SignInGate::refuseUnlessOwnError(const QString& what, const SqlError& e) const {
    // The limited reader's refusals name what was not allowed; other SQL errors stay as they are.
    if (e.message().contains(QStringLiteral("not authorized"), Qt::CaseInsensitive) ||
        e.message().contains(QStringLiteral("prohibited"), Qt::CaseInsensitive))
        throw ServiceError(errorclass::kSignInRequired,
                           QStringLiteral("%1 refused: sign in first (SignIn with account and password); "
                                          "before that only the published program can be read")
                               .arg(what));
}

} // namespace qadrex::appserver
