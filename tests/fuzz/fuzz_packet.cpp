#include "protocoltargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qadrex::fuzz::packetTarget(data, size);
    return 0;
}
