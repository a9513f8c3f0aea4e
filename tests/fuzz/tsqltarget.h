#pragma once

#include <cstddef>
#include <cstdint>

namespace qadrex::fuzz {

/** Untrusted text through the T-SQL layer: tokenizer, parser and translator against a fixed schema,
 * then, for what translates, a run against an in-memory database with its rows read into a data
 * packet. Bad input may raise qadrex::Error and nothing else. */
void tsqlTarget(const std::uint8_t* data, std::size_t size);

} // namespace qadrex::fuzz
