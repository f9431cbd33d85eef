// rules_input.h: plays a stream of bytes into the rules as keys, menu commands and answers, and
// checks the playfield and what the window was asked to show after every command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_testing {

// The stream: four bytes of seed, then commands, one byte each:
//   0x00-0xBF  one of the six game keys (the byte modulo 6: left, right, up, down, space, enter)
//   0xC0-0xEF  any key code, taken from the next two bytes (low byte first)
//   0xF0-0xF7  "Новая игра"
//   0xF8-0xFF  a difficulty (the byte modulo 3: easy, normal, hard)
// A question or the records hook takes the next byte as its answer (odd: yes, entered); when the
// stream has run out the answer is yes, and not entered.
// Starts as the program does (generator seeded, PieceSize 5, the first game dealt). Returns the
// first broken rule as text, or an empty string when every check held.
std::string PlayRulesInput(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_testing
