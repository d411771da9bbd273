// The dialog program: the common controls, then the main window, modally.
// The program ends when the window closes.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include "ui/updater_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    zentrik::ui::UpdaterDialog dialog(instance);
    dialog.Run();
    return 0;
}
