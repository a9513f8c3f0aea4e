#pragma once

#include <cstddef>
#include <cstdint>

namespace qadrex::fuzz {

// Each feeds untrusted bytes to one decoder; bad input may raise ProtocolError and nothing else.

/** The frame codec: the bytes fed in slices, with a small or large frame limit, frames taken as they come. */
void frameTarget(const std::uint8_t* data, std::size_t size);
/** A frame payload decoded as a message, its values read back and encoded again. */
void messageTarget(const std::uint8_t* data, std::size_t size);
/** A data packet decoded row by row. */
void packetTarget(const std::uint8_t* data, std::size_t size);

} // namespace qadrex::fuzz
