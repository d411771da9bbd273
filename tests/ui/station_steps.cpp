/*
 * Test steps that read and drive the station program's window through a DialogProgram: list rows
 * are read as narrowed text, found by port, ticked, and polled until a state or a progress shows.
 * Rows() re-reads the list on every call, so the polling helpers fetch fresh rows each round and
 * look the port up again in them. SerialMapEntry finds a port among the values of the registry's
 * serial device map once, on construction. It keeps that value's name and data, so the port can
 * later be deleted from the map and written back.
 */
#include "station_steps.h"

#include <cstdlib>
#include <sstream>

#include "dialog_steps.h"
#include "list_view_rows.h"
#include "ui/station/station_ids.h"

namespace zentrik::testing {
namespace {

// Key under HKEY_LOCAL_MACHINE whose value data the SerialMapEntry constructor compares with a
// port name; Remove and Restore need write access to it.
const wchar_t kSerialMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        // Each code unit below 0x80 is kept as is and any other becomes one '?', so a non-ASCII
        // character never matches the plain strings the tests compare with.
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string ComPortOf(const std::string& link) {
    if (link.compare(0, 4, "com|") != 0) {
        return std::string();
    }
    // Cuts between the four-character prefix and the first ':', so "com|COM11:115200" gives
    // "COM11"; with no ':' find returns npos and everything after the prefix is taken.
    return link.substr(4, link.find(':') - 4);
}

Station::Station()
    : app_(std::make_unique<DialogProgram>(SiblingProgram(L"ZentrikFwStation.exe"))) {}

std::vector<StationRowText> Station::Rows() const {
    std::vector<StationRowText> rows;
    // Cells come back in column order, so each ST_COLUMN_ index picks its own cell.
    for (const auto& cells : ListViewRows(Control(IDC_ST_LIST), ST_COLUMN_COUNT)) {
        StationRowText row;
        row.port = Narrow(cells[ST_COLUMN_PORT]);
        row.usb = Narrow(cells[ST_COLUMN_USB]);
        row.before = Narrow(cells[ST_COLUMN_BEFORE]);
        row.progress = Narrow(cells[ST_COLUMN_PROGRESS]);
        row.state = Narrow(cells[ST_COLUMN_STATE]);
        row.detail = Narrow(cells[ST_COLUMN_DETAIL]);
        rows.push_back(row);
    }
    return rows;
}

int Station::RowOf(const std::string& port) const {
    return RowIn(Rows(), port);
}

int RowIn(const std::vector<StationRowText>& rows, const std::string& port) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& cell = rows[i].port;
        // Matches the whole cell, or the port followed by a space as in "COM11 (unplugged)". A
        // bare prefix does not match, so "COM1" never matches a "COM11" row. The first matching
        // row wins.
        if (cell == port || cell.compare(0, port.size() + 1, port + " ") == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Station::TickOnly(const std::vector<std::string>& ports) const {
    const std::vector<StationRowText> rows = Rows();
    bool ok = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        bool wanted = false;
        for (const std::string& port : ports) {
            // Port cells are compared whole here, unlike in RowIn, so a row shown as "COM11
            // (unplugged)" is unticked even when "COM11" is wanted.
            wanted = wanted || rows[i].port == port;
        }
        // The call comes before "&& ok", so every row is still ticked or unticked after one fails;
        // the result is false if any of them failed.
        ok = TickListViewRow(Control(IDC_ST_LIST), static_cast<int>(i), wanted) && ok;
    }
    return ok;
}

void Station::TypeFirmware(const std::wstring& path) const {
    app_->Type(Control(IDC_ST_FIRMWARE), path);
}

void Station::TypeResults(const std::wstring& path) const {
    app_->Type(Control(IDC_ST_RESULTS), path);
}

bool Station::Sync() const {
    // Posted messages of one thread are handled in order: once a selection
    // posted after them shows, they are all done. The address box holds
    // more than five characters from the start.
    HWND address = Control(IDC_ST_ADDRESS);
    PostMessageW(address, EM_SETSEL, 3, 5);
    const bool done = DialogProgram::WaitFor(
        [&] { return SendMessageW(address, EM_GETSEL, 0, 0) == MAKELRESULT(3, 5); });
    // Posted, not sent, so the selection is cleared without waiting; done reports only the wait
    // above.
    PostMessageW(address, EM_SETSEL, 0, 0);
    return done;
}

std::wstring Station::Facts() const {
    return DialogProgram::Text(Control(IDC_ST_FACTS));
}

std::wstring Station::Counts() const {
    return DialogProgram::Text(Control(IDC_ST_COUNTS));
}

bool Station::WaitForState(const std::string& port, const std::vector<std::string>& states,
                           int limitMs) const {
    return DialogProgram::WaitFor(
        [&] {
            // Rows are read afresh on each poll, so a row that appears late or changes place is
            // still found by its port.
            const std::vector<StationRowText> rows = Rows();
            const int row = RowIn(rows, port);
            if (row < 0) {
                return false;
            }
            for (const std::string& state : states) {
                if (rows[static_cast<size_t>(row)].state == state) {
                    return true;
                }
            }
            return false;
        },
        limitMs);
}

bool Station::WaitForProgress(const std::string& port, int percent) const {
    return DialogProgram::WaitFor([&] {
        const std::vector<StationRowText> rows = Rows();
        const int row = RowIn(rows, port);
        // atoi stops at the first non-digit, so a cell of "45 %" reads as 45. A missing row keeps
        // the wait going until the default bound.
        return row >= 0 && std::atoi(rows[static_cast<size_t>(row)].progress.c_str()) >= percent;
    });
}

const std::vector<std::string>& EndStates() {
    // Built once, on the first call, and shared by every caller.
    static const std::vector<std::string> states = {"finished", "failed", "stopped"};
    return states;
}

SerialMapEntry::SerialMapEntry(const std::string& port) {
    HKEY key = nullptr;
    // Opened read-only for the lookup; if it cannot be opened, valueName_ stays empty and Found()
    // is false.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialMap, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    const std::wstring wanted = Widen(port);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        wchar_t data[256] = {};
        DWORD nameSize = 256;
        // A size in bytes, one wchar_t short of the zeroed buffer, so the last character stays
        // zero and ends the data as a string.
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
            // Ends at the first failure, whether there are no more values or a value is too long
            // for the buffers.
            break;
        }
        // The port is matched against the value's data, and the first value holding it is kept.
        if (wanted == data) {
            valueName_ = name;
            data_ = data;
            break;
        }
    }
    RegCloseKey(key);
}

bool SerialMapEntry::Remove() const {
    // Deletes the value by the name found on construction; its data stays in data_ for Restore.
    return RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSerialMap, valueName_.c_str()) == ERROR_SUCCESS;
}

bool SerialMapEntry::Restore() const {
    // The byte count includes the terminator: "COM11" is 5 characters, so 6 wide characters, 12
    // bytes.
    const DWORD size = static_cast<DWORD>((data_.size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, kSerialMap, valueName_.c_str(), REG_SZ,
                           data_.c_str(), size) == ERROR_SUCCESS;
}

}  // namespace zentrik::testing
