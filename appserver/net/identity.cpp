#include "identity.h"

namespace qadrex::appserver {

bool identityMatches(const QString& identity, const QByteArray& data, const QString& key) {
    // An empty key would make the client fall back to its built-in text; sessions always have one.
    if (key.isEmpty() || identity.size() != 2 * (data.size() + 1))
        return false;
    const QByteArray raw = QByteArray::fromHex(identity.toLatin1());
    if (raw.size() != data.size() + 1)
        return false;
    const QByteArray keyBytes = key.toUtf8();
    uint a = uchar(raw[0]);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const uint k = uchar(keyBytes[i % keyBytes.size()]);
        const uint next = uchar(raw[i + 1]);
        // Undo a' = ((a + d) mod 255) xor k; bytes 0 and 255 are the same mod 255.
        const uint sum = next ^ k;
        if (sum > 254 || (sum + 255 - a) % 255 != uint(uchar(data[i])) % 255)
            return false;
        a = next;
    }
    return true;
}

} // namespace qadrex::appserver
