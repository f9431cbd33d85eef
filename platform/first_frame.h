// first_frame.h: work held back until a window's first frame is on the screen.
#pragma once

#include <QWidget>
#include <functional>

namespace platform {

// Runs action once, right after window's first frame has been painted and sent to the display,
// while the first expose is still being handled: before any later event, input included. The
// window gets its native window now, if it had none.
void AfterFirstFrame(QWidget* window, std::function<void()> action);

}  // namespace platform
