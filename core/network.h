#pragma once

#include <QString>

namespace qadrex {

/** Returns the dotted text of the last IPv4 address the local host name resolves to; "" when none. */
QString LocalIP();

/** Resolves "host" or "host:port" to "a.b.c.d" (keeping ":port"); "" or ":port" when unresolved. */
QString ResolveHost(const QString& hostAndPort);

/** Returns the MAC address of the adapter with that index as 12 upper-case hex digits; "" when none. */
QString AdapterMac(int index);

/** Returns the MAC address of the last adapter as six upper-case hex pairs joined by "-"; "" when none. */
QString AdapterMacDashed();

/** Formats a hardware address ("aa:bb:..") as upper-case hex pairs joined by separator ("" when blank). */
QString MacText(const QString& hardwareAddress, const QString& separator);

} // namespace qadrex
