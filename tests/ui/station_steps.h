// Steps that the station's tests, its screenshots and its bench share: the
// simulated adapters' links, the station's rows as a person reads them, and
// working its controls.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "support/sim_links.h"
#include "window_driver.h"

namespace zentrik::testing {

// "COM11" of "com|COM11:115200"; "" for another link.
std::string ComPortOf(const std::string& link);

// ASCII of a window text, '?' for the rest: what the tests compare.
std::string Narrow(const std::wstring& text);

// One row of the station's list, its cells in the column order.
struct StationRowText {
    std::string port, usb, before, progress, state, detail;
};

// The row of rows whose port cell begins with port; -1 if none.
int RowIn(const std::vector<StationRowText>& rows, const std::string& port);

class Station {
  public:
    Station();
    bool Started() const { return app_->Started(); }
    DialogProgram& App() const { return *app_; }
    HWND Control(int id) const { return app_->Control(id); }

    std::vector<StationRowText> Rows() const;
    // The row whose port cell begins with port ("COM11", "COM11 (unplugged)"); -1 if none.
    int RowOf(const std::string& port) const;
    // Ticks exactly the rows of these ports (by port cell), unticks the rest.
    bool TickOnly(const std::vector<std::string>& ports) const;
    void TypeFirmware(const std::wstring& path) const;
    void TypeResults(const std::wstring& path) const;
    std::wstring Facts() const;
    std::wstring Counts() const;
    // Returns once every message posted to the window's thread so far has
    // been handled.
    bool Sync() const;
    // Waits until the row of port is in one of the states; false on the bound.
    bool WaitForState(const std::string& port, const std::vector<std::string>& states,
                      int limitMs = kWaitLimitMs) const;
    // Waits until the row of port shows at least this progress.
    bool WaitForProgress(const std::string& port, int percent) const;

  private:
    std::unique_ptr<DialogProgram> app_;
};

// The states a row ends in.
const std::vector<std::string>& EndStates();

// The registry's serial device map, as the station watches it: a port
// taken out (as when its adapter is unplugged) and put back.
class SerialMapEntry {
  public:
    explicit SerialMapEntry(const std::string& port);
    bool Found() const { return !valueName_.empty(); }
    bool Remove() const;
    bool Restore() const;

  private:
    std::wstring valueName_;
    std::wstring data_;
};

}  // namespace zentrik::testing
