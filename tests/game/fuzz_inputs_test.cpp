// fuzz_inputs_test.cpp: the rules fuzz target's seeds and every input it ever broke the rules
// with, replayed under the ordinary build, so that a fault found once stays found.
#include <gtest/gtest.h>

#include "tests/fuzz/inputs.h"
#include "tests/fuzz/rules_input.h"

TEST(RulesFuzzInputs, EveryCommittedInputKeepsTheRules) {
    const auto inputs = fuzz_testing::CommittedInputs(MORVANTA_FUZZ_INPUTS, "rules");
    ASSERT_FALSE(inputs.empty());
    for (const auto& [name, bytes] : inputs)
        EXPECT_EQ(fuzz_testing::PlayRulesInput(bytes.data(), bytes.size()), "") << name;
}
