#include "dialog_steps.h"

#include "dialog_ids.h"

namespace zentrik::testing {

bool JobControlsEnabled(const DialogProgram& app, bool enabled) {
    bool all = true;
    for (int id : {kRadioBt, kRadioUsb, kRadioWifi, kFirmwarePath, kBrowse, kUpdate, kRead}) {
        HWND control = app.Control(id);
        if (control != nullptr) {
            all = all && DialogProgram::Enabled(control) == enabled;
        }
    }
    for (HWND panel : app.Panels()) {
        for (int id : {kPortList, kRefresh, kBaudList, kIpAddress, kIpPort}) {
            HWND control = GetDlgItem(panel, id);
            if (control != nullptr) {
                all = all && DialogProgram::Enabled(control) == enabled;
            }
        }
    }
    return all && DialogProgram::Enabled(app.Control(kClear)) &&
           DialogProgram::Enabled(app.Control(kOutput));
}

bool RunJob(const DialogProgram& app, int button) {
    // The click returns once the job has started (or failed to open its link).
    return app.Click(app.Control(button)) &&
           DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app.Control(kUpdate)); });
}

bool ChooseLink(const DialogProgram& app, const std::string& link) {
    const size_t bar = link.find('|');
    const size_t colon = link.rfind(':');
    if (bar == std::string::npos || colon == std::string::npos || colon < bar) {
        return false;
    }
    const std::wstring address = Widen(link.substr(bar + 1, colon - bar - 1));
    const std::wstring parameter = Widen(link.substr(colon + 1));
    if (link.compare(0, bar, "tcp") == 0) {
        if (!app.Click(app.Control(kRadioWifi))) {
            return false;
        }
        app.Type(app.PanelControl(kIpAddress), address);
        app.Type(app.PanelControl(kIpPort), parameter);
        return true;
    }
    return app.Click(app.Control(kRadioBt)) && app.Pick(app.PanelControl(kPortList), address) &&
           app.Pick(app.PanelControl(kBaudList), parameter);
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

}  // namespace zentrik::testing
