/*
 * Checks and drives the updater window through DialogProgram. JobControlsNotIn walks fixed id and
 * name tables over the main window, each panel and the always-on controls, collecting one message
 * per control that is missing or in the wrong state; JobControlsEnabled reduces that list to a yes
 * or no. RunJob and ChooseLink click, pick and type as a user would, ChooseLink splitting a
 * connection string whose parts Widen turns from UTF-8 into wide text.
 */
#include "dialog_steps.h"

#include "dialog_ids.h"

namespace zentrik::testing {

namespace {

// name is the label used in the messages CheckControl builds.
struct NamedControl {
    int id;
    const char* name;
};

// Read is missing from a program without the read job; nothing else may be.
const NamedControl kWindowJobControls[] = {
    {kRadioBt, "BT"},       {kRadioUsb, "USB"},  {kRadioWifi, "WIFI"}, {kFirmwarePath, "path"},
    {kBrowse, "Browse..."}, {kUpdate, "Update"}, {kRead, "Read"}};
// The panel tables are vectors so one conditional can choose between them; arrays of 3 and 2
// entries would have different types.
const std::vector<NamedControl> kSerialPanelControls = {
    {kPortList, "port list"}, {kBaudList, "baud list"}, {kRefresh, "Refresh"}};
const std::vector<NamedControl> kNetworkPanelControls = {{kIpAddress, "IP address"},
                                                         {kIpPort, "IP port"}};
// Checked as enabled whatever state the caller asks for.
const NamedControl kAlwaysOn[] = {{kClear, "Clear"}, {kOutput, "Output"}};

// Adds "name missing", or the state actually found: wanting enabled but finding it disabled adds
// "name off".
void CheckControl(HWND control, const std::string& name, bool enabled,
                  std::vector<std::string>& wrong) {
    if (control == nullptr) {
        wrong.push_back(name + " missing");
    } else if (DialogProgram::Enabled(control) != enabled) {
        wrong.push_back(name + (enabled ? " off" : " on"));
    }
}

}  // namespace

std::vector<std::string> JobControlsNotIn(const DialogProgram& app, bool enabled) {
    std::vector<std::string> wrong;
    for (const NamedControl& control : kWindowJobControls) {
        // Read is skipped only when the program has no such control; when present it must match
        // like the rest.
        if (control.id != kRead || app.Control(kRead) != nullptr) {
            CheckControl(app.Control(control.id), control.name, enabled, wrong);
        }
    }
    const std::vector<HWND> panels = app.Panels();
    // A count other than 3 adds e.g. "2 panels", yet the panels present are still checked.
    if (panels.size() != 3) {
        wrong.push_back(std::to_string(panels.size()) + " panels");
    }
    for (size_t i = 0; i < panels.size(); ++i) {
        // Ids repeat across the panels' templates: a Refresh button tells a
        // serial panel.
        const bool serial = GetDlgItem(panels[i], kRefresh) != nullptr;
        // Gives messages such as "serial panel 0: Refresh off".
        const std::string panel =
            (serial ? "serial panel " : "network panel ") + std::to_string(i) + ": ";
        for (const NamedControl& control : serial ? kSerialPanelControls : kNetworkPanelControls) {
            CheckControl(GetDlgItem(panels[i], control.id), panel + control.name, enabled, wrong);
        }
    }
    for (const NamedControl& control : kAlwaysOn) {
        CheckControl(app.Control(control.id), control.name, true, wrong);
    }
    return wrong;
}

bool JobControlsEnabled(const DialogProgram& app, bool enabled) {
    return JobControlsNotIn(app, enabled).empty();
}

// False when the click fails or the wait for Update to be enabled again gives up.
bool RunJob(const DialogProgram& app, int button) {
    // The click returns once the job has started (or failed to open its link).
    return app.Click(app.Control(button)) &&
           DialogProgram::WaitFor([&] { return DialogProgram::Enabled(app.Control(kUpdate)); });
}

// For "com|COM3:115200" bar is 3 and colon 8, so address is "COM3" and parameter "115200"; rfind
// keeps earlier colons inside the address. A prefix other than "tcp" takes the serial path.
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
    // The BT radio shows a serial panel, where port and baud are picked by their text.
    return app.Click(app.Control(kRadioBt)) && app.Pick(app.PanelControl(kPortList), address) &&
           app.Pick(app.PanelControl(kBaudList), parameter);
}

// The first call measures the UTF-16 length, the second fills the string; empty text returns early
// since a zero-length conversion fails.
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
