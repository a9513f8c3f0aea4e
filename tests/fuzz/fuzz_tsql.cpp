// Feeds arbitrary text to the T-SQL layer (tsqltarget.cpp). The saved corpus, tests/fuzz/corpus/tsql,
// holds the golden inputs and what the fuzzer kept; appserver_tsql_fuzz_corpus_test replays it, e.g.
// bin/fuzz_tsql tests/fuzz/corpus/tsql -max_total_time=600 -rss_limit_mb=2048 -max_len=4096.
#include "tsqltarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qadrex::fuzz::tsqlTarget(data, size);
    return 0;
}
