// Texts between the window (UTF-16) and the engine (bytes).
#pragma once

#include <windows.h>

#include <string>

namespace zentrik::ui {

// A control's whole text, however long.
std::wstring ControlText(HWND control);

// For the engine's connection strings, which name COM ports and addresses.
std::string Utf8FromWide(const std::wstring& text);

// The firmware path as the engine's narrow file functions read it, in the
// process's code page (GetACP()). The manifest makes that UTF-8, which holds
// every path; Windows before 10 version 1903 ignores it and keeps the ANSI
// code page, which holds only some. False when a character has no exact
// counterpart in codePage: a stand-in would name another file.
bool EnginePathFromWide(const std::wstring& path, UINT codePage, std::string& out);

// Engine texts may carry any bytes an adapter sent; each byte is shown as
// one character, so nothing is dropped or merged.
std::wstring WideFromEngineText(const char* text);

}  // namespace zentrik::ui
