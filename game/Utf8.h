#pragma once

#include <string>
#include <string_view>

namespace vel::game
{

// Well-formed UTF-8 without surrogates or overlong forms: what a map file
// may hold.
bool IsValidUtf8(std::string_view text);

// A file name as map text. Linux names are bytes; each byte that is not
// part of valid UTF-8 becomes "%XX" (its value in upper-case hex), the rest
// stays as it is. The same name always gives the same text, so a kind made
// from such a name reopens bound to the same model.
std::string FileNameText(std::string_view bytes);

} // namespace vel::game
