// records_fuzz.cpp: libFuzzer entry for records files, names and results into the records store.
// It reads and writes the records files of the folder it runs in.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/records_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = fuzz_testing::PlayRecordsInput(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken rule: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
