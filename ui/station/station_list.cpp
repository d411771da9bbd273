/*
 * Sets up the station's list view, fills its cells and draws its progress column. cells_ mirrors
 * each cell's text: AddRow appends a row of empty cells, SetCell sends text to the control only
 * when it differs, and OnCustomDraw reads the progress text back from cells_. Rows are inserted at
 * the end, so a row's index in cells_ is its index in the control.
 */
#include "ui/station/station_list.h"

#include <commctrl.h>

#include "ui/station/station_ids.h"

namespace zentrik::ui {
namespace {

struct Column {
    const wchar_t* title;
    int width;  // pixels
};

// In the order of the ST_COLUMN_ ids; iSubItem ties each title to its id.
const Column kColumns[ST_COLUMN_COUNT] = {
    {L"Port", 120},    {L"USB adapter", 130}, {L"Adapter before", 125},
    {L"Progress", 90}, {L"State", 65},        {L"Last failure or check", 420},
};

}  // namespace

void StationList::Attach(HWND list) {
    list_ = list;
    // The check boxes give each row the tick that Ticked reads.
    ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                                                 LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER |
                                                 LVS_EX_INFOTIP);
    for (int i = 0; i < ST_COLUMN_COUNT; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(kColumns[i].title);
        column.cx = kColumns[i].width;
        column.iSubItem = i;
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&column));
    }
}

int StationList::AddRow(const std::wstring& port) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = Rows();
    item.pszText = const_cast<wchar_t*>(port.c_str());
    const int row =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The port cell is kept too, so setting the same port later sends nothing.
    cells_.emplace_back(ST_COLUMN_COUNT);
    cells_.back()[ST_COLUMN_PORT] = port;
    ListView_SetCheckState(list_, row, TRUE);
    return row;
}

void StationList::SetCell(int row, int column, const std::wstring& text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= ST_COLUMN_COUNT ||
        cells_[row][column] == text) {
        return;
    }
    cells_[row][column] = text;
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

bool StationList::Ticked(int row) const {
    return ListView_GetCheckState(list_, row) != FALSE;
}

LRESULT StationList::OnCustomDraw(LPARAM lParam) const {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Asks for item and then subitem notices, so that the subitem stage below is reached.
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            break;
        default:
            return CDRF_DODEFAULT;
    }
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    if (draw->iSubItem != ST_COLUMN_PROGRESS || row < 0 || row >= Rows()) {
        return CDRF_DODEFAULT;
    }
    const std::wstring& text = cells_[row][ST_COLUMN_PROGRESS];
    RECT cell = {};
    // LVM_GETSUBITEMRECT reads the subitem from top and the kind of rectangle from left.
    cell.top = ST_COLUMN_PROGRESS;
    cell.left = LVIR_BOUNDS;
    // An empty progress cell or a failed rectangle is left to default drawing.
    if (text.empty() || !SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                                      reinterpret_cast<LPARAM>(&cell))) {
        return CDRF_DODEFAULT;
    }
    // _wtoi takes the leading number, so "45%" gives 45, and it is clamped below to 0..100.
    const int percent = _wtoi(text.c_str());
    HDC dc = draw->nmcd.hdc;
    FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
    RECT frame = cell;
    InflateRect(&frame, -3, -2);
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT bar = frame;
    InflateRect(&bar, -1, -1);
    // An inner width of 80 pixels at 45 percent gives a bar of 36.
    bar.right = bar.left + (bar.right - bar.left) *
                               (percent < 0     ? 0
                                : percent > 100 ? 100
                                                : percent) /
                               100;
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), -1, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Tells the control not to draw over the bar.
    return CDRF_SKIPDEFAULT;
}

}  // namespace zentrik::ui
