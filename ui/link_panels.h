// The three link panels laid over the "Comm Port" box: two serial panels (BT
// and USB: a COM port and a baud rate) and the network panel (WIFI: IP
// address and TCP port). Child dialogs; Enter and Esc inside them do nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zentrik::ui {

class LinkPanel {
  public:
    virtual ~LinkPanel() = default;
    LinkPanel(const LinkPanel&) = delete;
    LinkPanel& operator=(const LinkPanel&) = delete;

    // Creates the panel's window from its template, hidden, as a child of parent.
    bool Create(HINSTANCE instance, int templateId, HWND parent);
    void Destroy();
    HWND Window() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    void Show(bool visible) const;
    // The panel's input controls, for DisableControls and EnableControls.
    virtual void EnableInputs(bool enable) const = 0;

  protected:
    LinkPanel() = default;
    virtual void OnCommand(int /*id*/) {}

  private:
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

class SerialPanel : public LinkPanel {
  public:
    static const wchar_t* const kBaudRates[13];

    SerialPanel() = default;

    void EnableInputs(bool enable) const override;
    // Empties the port list, appends names and selects index 0 if any.
    void FillPorts(const std::vector<std::string>& names) const;
    void FillBaudRates(int selectedIndex) const;
    // Selected entries; false when nothing is selected.
    bool SelectedPort(std::wstring& name) const;
    bool SelectedBaudRate(std::wstring& rate) const;

  private:
    void OnCommand(int id) override;
    // Refills the port list and keeps the selected index where it still exists.
    void Refresh() const;
    void AppendPorts(const std::vector<std::string>& names) const;
};

class NetworkPanel : public LinkPanel {
  public:
    void EnableInputs(bool enable) const override;
    void SetDefaults() const;
    std::wstring Address() const;
    std::wstring TcpPort() const;
};

}  // namespace zentrik::ui
