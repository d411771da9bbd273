/*
 * Runs the About box modally from its dialog template; the procedure centres it as it opens and
 * ends it with the OK or Cancel command id as the dialog's result.
 */
#include "ui/about_dialog.h"

#include "ui/center_window.h"
#include "ui/resource_ids.h"

namespace zentrik::ui {
namespace {

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        CenterWindow(window);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, &AboutProc, 0);
}

}  // namespace zentrik::ui
