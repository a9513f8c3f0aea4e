#pragma once

#include <QByteArray>

namespace qadrex {

/**
 * Where a dataset bound to a provider gets its rows: each call returns the next data packet.
 * The server link implements it; the dataset asks again while a packet says more records follow.
 */
class RecordSource {
public:
    virtual ~RecordSource() = default;
    /** The next packet with at most maxRows rows; maxRows below 1 asks for all remaining rows. */
    virtual QByteArray fetchPacket(int maxRows) = 0;
};

} // namespace qadrex
