// The firmware path as the window hands it to the engine, in each code page
// the process may have: UTF-8 (the manifest's) or an ANSI one (Windows before
// 10 version 1903).
#include "ui/window_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrik::ui {
namespace {

constexpr UINT kWestern = 1252;
constexpr UINT kJapanese = 932;

struct PathCase {
    const wchar_t* path;
    UINT codePage;
    bool converts;
    const char* bytes;  // what the engine gets when it converts
};

const PathCase kPaths[] = {
    {L"C:\\Pr\u00fcfstand\\fw.hex", CP_UTF8, true,
     "C:\\Pr\xc3\xbc"
     "fstand\\fw.hex"},
    {L"C:\\Pr\u00fcfstand\\fw.hex", kWestern, true,
     "C:\\Pr\xfc"
     "fstand\\fw.hex"},
    {L"C:\\\u56fa\u4ef6\\fw.hex", CP_UTF8, true, "C:\\\xe5\x9b\xba\xe4\xbb\xb6\\fw.hex"},
    {L"C:\\\u56fa\u4ef6\\fw.hex", kJapanese, true, "C:\\\x8c\xc5\x8c\x8f\\fw.hex"},
    // 1252 holds the euro sign at 0x80; a real '?' is no stand-in.
    {L"C:\\\u20ac\\why?.hex", kWestern, true, "C:\\\x80\\why?.hex"},
    {L"", kWestern, true, ""},
    // Not in 1252: no default character in their place...
    {L"C:\\\u56fa\u4ef6\\fw.hex", kWestern, false, ""},
    // ...and no look-alike either: 'a' for an a with macron, a backslash for
    // the full-width one, which would change the folders the path names.
    {L"C:\\B\u0101t.hex", kWestern, false, ""},
    {L"C:\\a\uff3cb.hex", kWestern, false, ""},
    // A lone surrogate has no UTF-8 form; U+FFFD in its place names another file.
    {L"C:\\\xd800.hex", CP_UTF8, false, ""},
};

TEST(EnginePathTest, ConvertsExactlyOrRefuses) {
    for (const PathCase& c : kPaths) {
        std::string out = "left over";
        EXPECT_EQ(EnginePathFromWide(c.path, c.codePage, out), c.converts)
            << "code page " << c.codePage << ", case " << (&c - kPaths);
        EXPECT_EQ(out, c.bytes) << "code page " << c.codePage << ", case " << (&c - kPaths);
    }
}

}  // namespace
}  // namespace zentrik::ui
