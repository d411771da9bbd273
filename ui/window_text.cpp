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
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wideLength, &out[0], size, nullptr, nullptr);
    }
    return out;
}

std::wstring WideFromEngineText(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        return std::wstring();
    }
    const int size = MultiByteToWideChar(kByteCodePage, 0, text, length, nullptr, 0);
    std::wstring out(size > 0 ? static_cast<size_t>(size) : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(kByteCodePage, 0, text, length, &out[0], size);
    }
    return out;
}

}  // namespace zentrik::ui
