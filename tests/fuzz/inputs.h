// inputs.h: the committed inputs of a fuzz target, for the ordinary tests to replay.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fuzz_testing {

using Input = std::pair<std::string, std::vector<std::uint8_t>>;  // file name, bytes

// Every file of seeds/<target> and regressions/<target> under folder, by name.
inline std::vector<Input> CommittedInputs(const std::filesystem::path& folder, const std::string& target) {
    std::vector<Input> inputs;
    for (const char* kind : {"seeds", "regressions"}) {
        const std::filesystem::path dir = folder / kind / target;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::string(kind) + "/" + entry.path().filename().string(),
                                std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace fuzz_testing
