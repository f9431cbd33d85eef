// rules_fuzz.cpp: libFuzzer entry for key streams and menu commands into the rules.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/rules_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = fuzz_testing::PlayRulesInput(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken rule: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
