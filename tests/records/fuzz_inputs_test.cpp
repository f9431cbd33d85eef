// fuzz_inputs_test.cpp: the records fuzz target's seeds and every input it ever broke the store
// with, replayed under the ordinary build in a folder of their own.
#include <gtest/gtest.h>

#include <cstring>

#include "records/store.h"
#include "tests/fuzz/inputs.h"
#include "tests/fuzz/records_input.h"

namespace fs = std::filesystem;

TEST(RecordsFuzzInputs, EveryCommittedInputKeepsTheStore) {
    const auto inputs = fuzz_testing::CommittedInputs(MORVANTA_FUZZ_INPUTS, "records");
    ASSERT_FALSE(inputs.empty());
    std::string folder = (fs::temp_directory_path() / "morvanta-records-fuzz-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::memset(records::ScoreTable, 0, sizeof records::ScoreTable);
    for (const auto& [name, bytes] : inputs)
        EXPECT_EQ(fuzz_testing::PlayRecordsInput(bytes.data(), bytes.size()), "") << name;
    fs::current_path(previous);
    fs::remove_all(folder);
}
