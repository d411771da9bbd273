// Texts between the window (UTF-16) and the engine (bytes).
#pragma once

#include <windows.h>

#include <string>

namespace zentrik::ui {

// A control's whole text, however long.
std::wstring ControlText(HWND control);

// For the engine's narrow parameters: paths and connection strings. The
// program's narrow code page is UTF-8 (see its manifest), so files in folders
// with any letters open.
std::string Utf8FromWide(const std::wstring& text);

// Engine texts may carry any bytes an adapter sent; each byte is shown as
// one character, so nothing is dropped or merged.
std::wstring WideFromEngineText(const char* text);

}  // namespace zentrik::ui
