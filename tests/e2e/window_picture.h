#pragma once
// A picture of a window as it shows on the screen of an X display, taken
// with the X server's own image request (no screenshot tool needed).
#include <QImage>

#include <string>

namespace sb::e2e {

// What the screen shows inside `window` (its client area, child windows
// included); a null image when the window cannot be had.
QImage WindowPicture(const std::string& display, unsigned long window);

}  // namespace sb::e2e
