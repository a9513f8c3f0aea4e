#pragma once

#include <QByteArray>
#include <QString>

namespace qadrex::appserver {

/**
 * True when identity is the client's scrambled form of data under key (the session id): the
 * start byte followed by one hex byte per data byte, each the running sum mod 255 xor-ed with
 * the key's characters in turn.
 */
bool identityMatches(const QString& identity, const QByteArray& data, const QString& key);

} // namespace qadrex::appserver
