// records_input.h: plays a stream of bytes into the records store as a table file, the names shown
// in the records window and one result to enter, and checks the table after each step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_testing {

// The stream: one byte of level (modulo 3; bit 7 set: no file yet), two bytes of file length (low
// byte first, modulo 400), the file's bytes, then the result's points, lines and blocks (four bytes
// each, low byte first) and the rest as the typed name (any bytes, read as UTF-8).
// Works on the records files in the current folder. Returns the first broken rule as text, or an
// empty string when every check held.
std::string PlayRecordsInput(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_testing
