// The station's list view: one row per adapter, a tick box to leave a port
// out, and cells that are redrawn only when their text changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zentrik::ui {

class StationList {
  public:
    // Sets up the columns of the list view control.
    void Attach(HWND list);
    // Appends a ticked row with its port cell; returns its index.
    int AddRow(const std::wstring& port);
    void SetCell(int row, int column, const std::wstring& text);
    bool Ticked(int row) const;
    int Rows() const { return static_cast<int>(cells_.size()); }
    // Custom drawing of the progress column: a bar with its percentage.
    // Returns the result for the NM_CUSTOMDRAW notification.
    LRESULT OnCustomDraw(LPARAM lParam) const;

  private:
    HWND list_ = nullptr;
    std::vector<std::vector<std::wstring>> cells_;  // what each cell shows now
};

}  // namespace zentrik::ui
