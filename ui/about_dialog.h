// The About box, shown from the system menu.
#pragma once

#include <windows.h>

namespace zentrik::ui {

void ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace zentrik::ui
