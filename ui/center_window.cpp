/*
 * Centres a window over its owner, or over the screen's work area when the owner is missing,
 * hidden or minimised, and moves it without resizing, reordering or activating it.
 */
#include "ui/center_window.h"

namespace zentrik::ui {

void CenterWindow(HWND window) {
    RECT area;
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    } else {
        GetWindowRect(owner, &area);
    }
    RECT own;
    GetWindowRect(window, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // E.g. width 400 over an area from 100 to 300: x = 100 + (200 - 400) / 2 = 0.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Keep the caption reachable when the owner sits near a screen edge.
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace zentrik::ui
