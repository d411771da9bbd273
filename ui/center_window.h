// Dialogs open centred, over their owner or, without one, on the screen.
#pragma once

#include <windows.h>

namespace zentrik::ui {

void CenterWindow(HWND window);

}  // namespace zentrik::ui
