// Conversions between the UTF-16 of the Windows API and the UTF-8 used inside.
#pragma once

#include <string>
#include <string_view>

namespace skarvel {

// Lossless both ways, even for file names holding unpaired surrogates, which
// are carried as their three-byte forms (WTF-8).
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace skarvel
