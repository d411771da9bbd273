/*
 * Converts text between the window's UTF-16 controls and the engine's narrow byte strings. Each
 * conversion first asks the Windows API for the size with a null buffer, then fills a buffer of
 * exactly that size. Paths go to the caller's code page and are refused on any inexact character;
 * engine texts map one byte to one character.
 */
#include "ui/window_text.h"

#include <cstring>

namespace zentrik::ui {
namespace {

// ISO 8859-1: byte n is character U+00nn.
constexpr UINT kByteCodePage = 28591;

}  // namespace

std::wstring ControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) {
        return std::wstring();
    }
    // The extra slot holds the terminator GetWindowTextW writes; resizing to the count it returns
    // drops it, or empties the text if the call fails.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(control, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int wideLength = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wideLength, nullptr, 0, nullptr, nullptr);
    // A failed size query gives 0, so the result is empty rather than partly filled.
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wideLength, &out[0], size, nullptr, nullptr);
    }
    return out;
}

bool EnginePathFromWide(const std::wstring& path, UINT codePage, std::string& out) {
    out.clear();
    if (path.empty()) {
        return true;
    }
    // UTF-8 has every character, but a lone surrogate would become U+FFFD.
    // Other code pages would put the nearest look-alike in (a plain 'a' for an
    // a with macron, a backslash for the full-width one) or the default
    // character.
    const bool utf8 = codePage == CP_UTF8;
    // For CP_UTF8 the used-default pointer must be null and WC_NO_BEST_FIT_CHARS is not accepted,
    // so UTF-8 relies on WC_ERR_INVALID_CHARS failing instead.
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int wideLength = static_cast<int>(path.size());
    const int size = WideCharToMultiByte(codePage, flags, path.data(), wideLength, nullptr, 0,
                                         nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) {
        return false;
    }
    out.assign(static_cast<size_t>(size), '\0');
    // The second pass repeats both checks, so a path is never half converted.
    if (WideCharToMultiByte(codePage, flags, path.data(), wideLength, &out[0], size, nullptr,
                            usedDefaultOut) != size ||
        usedDefault) {
        out.clear();
        return false;
    }
    return true;
}

std::wstring WideFromEngineText(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        return std::wstring();
    }
    // Code page 28591 yields one wide character per byte, so size equals length; byte 0xE9 becomes
    // U+00E9.
    const int size = MultiByteToWideChar(kByteCodePage, 0, text, length, nullptr, 0);
    std::wstring out(size > 0 ? static_cast<size_t>(size) : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(kByteCodePage, 0, text, length, &out[0], size);
    }
    return out;
}

}  // namespace zentrik::ui
