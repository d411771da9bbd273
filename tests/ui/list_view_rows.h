// Reads and ticks the rows of a list view in another process, as the
// station's tests see its window, and drops a file onto it. LVM_GETITEMTEXTW and LVM_SETITEMSTATE
// carry a pointer that the list's own process reads, so their LVITEMW and
// text buffer are put into that process's memory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zentrik::testing {

// Every row's cells, columns 0 to columns - 1; empty when the list's
// process cannot be reached.
std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns);

bool ListViewTicked(HWND list, int row);
// Ticks or unticks a row's box, as a click on it does.
bool TickListViewRow(HWND list, int row, bool ticked);

// Drops a file onto a window of another process as the shell does: a
// WM_DROPFILES whose DROPFILES block sits in that process's memory.
bool DropFile(HWND window, const std::wstring& path);

}  // namespace zentrik::testing
