// ZentrikFwStation: the production line in a window. The common controls,
// then the station's window, modally; its result is the exit code.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "ui/station/station_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    zentrik::ui::StationDialog dialog(instance);
    return dialog.Run();
}
