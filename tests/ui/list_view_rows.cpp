/*
 * Reads and sets list view state in another process by staging each message's LVITEMW, and any
 * text buffer, in memory allocated inside the list's own process, because the pointers these
 * messages carry are read there. RemoteBlock owns that allocation and the process handle and frees
 * both on scope exit unless Release leaves the block to its process. ListViewRows, TickListViewRow
 * and DropFile write their struct, send or post the message with the remote address, and read back
 * what they need; ListViewTicked needs no block, as the state comes back as the result.
 */
#include "list_view_rows.h"

#include <commctrl.h>
#include <shlobj.h>

namespace zentrik::testing {
namespace {

// Per-cell buffer size in characters; longer cell text is cut to 1023.
constexpr int kCellChars = 1024;

// A block of memory in the process that owns a window, freed on scope exit.
class RemoteBlock {
  public:
    // Any failure leaves address_ null, which Ok reports; the process handle, if opened, is still
    // closed by the destructor.
    RemoteBlock(HWND window, size_t size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_ != nullptr) {
            address_ =
                VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        }
    }
    ~RemoteBlock() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    RemoteBlock(const RemoteBlock&) = delete;
    // Leaves the block to its process, which frees it itself.
    void Release() { address_ = nullptr; }
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    bool Ok() const { return address_ != nullptr; }
    // The address is valid only in the other process: it goes into messages and into Read and
    // Write, never dereferenced here.
    char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(size_t offset, const void* data, size_t size) const {
        return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }
    bool Read(size_t offset, void* data, size_t size) const {
        return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
    }

  private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

}  // namespace

std::vector<std::vector<std::wstring>> ListViewRows(HWND list, int columns) {
    std::vector<std::vector<std::wstring>> rows;
    // Layout: LVITEMW at offset 0, the text buffer right after it.
    RemoteBlock block(list, sizeof(LVITEMW) + kCellChars * sizeof(wchar_t));
    if (!block.Ok()) {
        return rows;
    }
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) {
            // The item is rebuilt and rewritten for every cell so each request starts from the
            // same struct; the row travels in wParam.
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = reinterpret_cast<wchar_t*>(block.At(sizeof(LVITEMW)));
            item.cchTextMax = kCellChars;
            wchar_t text[kCellChars] = {};
            block.Write(0, &item, sizeof item);
            const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                reinterpret_cast<LPARAM>(block.At(0)));
            // A length of 0 leaves the zeroed local text, giving an empty cell.
            if (length > 0) {
                block.Read(sizeof(LVITEMW), text, sizeof text);
                // Terminated here in case the remote buffer came back full.
                text[kCellChars - 1] = L'\0';
            }
            cells.emplace_back(text);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

bool ListViewTicked(HWND list, int row) {
    const LRESULT state =
        SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15; with checkboxes 1 is unticked and 2 ticked, so
    // state 0x2000 gives 2.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool TickListViewRow(HWND list, int row, bool ticked) {
    RemoteBlock block(list, sizeof(LVITEMW));
    if (!block.Ok()) {
        return false;
    }
    LVITEMW item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // INDEXTOSTATEIMAGEMASK(2) is 0x2000; stateMask limits the change to the checkbox bits.
    item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    block.Write(0, &item, sizeof item);
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(block.At(0)));
    // Success is judged by reading the state back, not by the message's result.
    return ListViewTicked(list, row) == ticked;
}

bool DropFile(HWND window, const std::wstring& path) {
    // The block: DROPFILES, then the path and an empty one after it.
    std::vector<char> block(sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t), 0);
    auto* files = reinterpret_cast<DROPFILES*>(block.data());
    // pFiles is the offset of the file list from the start of the block.
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    // copy adds no terminator; the vector's zeros supply both.
    path.copy(reinterpret_cast<wchar_t*>(block.data() + sizeof(DROPFILES)), path.size());
    RemoteBlock remote(window, block.size());
    if (!remote.Ok() || !remote.Write(0, block.data(), block.size())) {
        return false;
    }
    // Posted, not sent, so the window handles it after this returns; the block must outlive the
    // call, and on a failed post the destructor frees it.
    if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote.At(0)), 0)) {
        return false;
    }
    remote.Release();
    return true;
}

}  // namespace zentrik::testing
