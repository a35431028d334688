#pragma once

#include <string>

namespace zep
{

// Narrow strings are UTF-8 throughout (engine names, paths, the log); wide
// strings hold one code point per element. Malformed bytes decode to U+FFFD,
// so nothing is dropped silently.
std::wstring ToWide(const char* text, int length);
std::wstring ToWide(const std::string& text);

// The inverse of ToWide.
std::string ToUtf8(const std::wstring& text);

// The directory of the running executable with its trailing separator, or
// an empty string when the system does not tell it.
std::wstring GetModuleDirectory();
std::string GetModuleDirectoryUtf8();

} // namespace zep
