#pragma once

#include <QString>

namespace qadrex {

/**
 * Signs the user in: connects when no connection exists, applies the version policy and the
 * database scripts, checks the account and fills the session. False (with its message shown)
 * when the user cannot go on.
 */
bool SignIn(const QString& user, const QString& password);

} // namespace qadrex
