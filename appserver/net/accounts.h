#pragma once

#include "protocol/contract.h"
#include "sqlwork.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <chrono>
#include <optional>

namespace qadrex::appserver {

using SignInStatus = protocol::SignInAnswer;
using AccountChangeStatus = protocol::ChangeAccountAnswer;

/** The forwarder an account belongs to: what the client's session set-up needs, never the password. */
struct SignedInAccount {
    int forwarderId = 0; // wlhid
    QString code;        // dm
    QString name;        // mc
    QString user;        // ppu
};

struct SignInOutcome {
    SignInStatus status = SignInStatus::NoSuchAccount;
    SignedInAccount account;
};

/** Checks an account name and password against the forwarder table (password exact, case counts). */
SignInOutcome checkSignIn(SqlWork& sql, const QString& user, const QString& password);

/**
 * Checks an account change of the signed-in forwarder: the old name (any letter case) and old
 * password (exact) must be the stored ones, and no other forwarder may use the new name. With apply
 * the new name and password are written.
 */
AccountChangeStatus changeAccount(SqlWork& sql, int forwarderId, const QString& oldName,
                                  const QString& oldPassword, const QString& newName,
                                  const QString& newPassword, bool apply);

class SignInThrottle;

/** checkSignIn after the wait the throttle asks for; records the outcome for address and account. */
SignInOutcome throttledSignIn(SignInThrottle& throttle, SqlWork& sql, const QString& address,
                              const QString& user, const QString& password);

/**
 * Slows down guessing: every failed attempt for one address and account makes the next attempt
 * wait longer (doubling from the base up to the cap); a success clears it. Shared by all
 * connection threads.
 */
class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit SignInThrottle(std::chrono::milliseconds base = std::chrono::milliseconds(250),
                            std::chrono::milliseconds cap = std::chrono::milliseconds(8000))
        : m_base(base), m_cap(cap) {}

    /** How long an attempt for this address and account must wait now (zero when it may go on). */
    std::chrono::milliseconds waitFor(const QString& address, const QString& account, Clock::time_point now);
    /** Records a failed attempt. */
    void failed(const QString& address, const QString& account, Clock::time_point now);
    /** Clears the record after a success. */
    void succeeded(const QString& address, const QString& account);
    /** The wait after a number of failures in a row. */
    std::chrono::milliseconds delayAfter(int failures) const;

    /** Waits as long as waitFor says, in the calling thread. */
    void wait(const QString& address, const QString& account);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point readyAt;
    };
    static QString keyOf(const QString& address, const QString& account);
    void prune(Clock::time_point now);

    std::chrono::milliseconds m_base;
    std::chrono::milliseconds m_cap;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace qadrex::appserver
