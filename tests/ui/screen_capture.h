// Saves what the screen shows of a window (frame and caption included) as
// a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace zentrik::testing {

bool SaveWindowImage(HWND window, const std::wstring& bmpPath);

}  // namespace zentrik::testing
