// keys.h: Qt's key identifiers as the 16-bit virtual-key codes that key-down events carry.
#pragma once

#include <cstdint>

class QKeyEvent;

namespace platform {

// 0 for a key that has no code here; Return and the keypad's Enter are both 13.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);

}  // namespace platform
