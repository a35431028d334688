/*
 * Converts between UTF-8 and wide strings one code point at a time, and finds the executable's
 * folder through /proc. Both directions put U+FFFD in place of an invalid code, so converting
 * malformed text there and back does not restore its bytes. The decoder consumes at least one byte
 * per call, which is what lets the loop in ToWide end.
 */
#include "foundation/Strings.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace zep
{

namespace
{

constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 sequence starting at text[i]; advances i past it.
char32_t DecodeOne(const unsigned char* text, int length, int& i)
{
    const unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;

    int extra = 0;
    char32_t code = 0;
    // The smallest code that needs a sequence of this length. The bytes C0 80 decode to 0, which
    // is below 0x80, so this overlong form becomes U+FFFD.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        code = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        code = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        code = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return Replacement;

    for (int k = 0; k < extra; ++k)
    {
        if (i >= length || (text[i] & 0xC0) != 0x80)
            return Replacement; // the byte that broke the sequence starts the next one
        // For E2 82 AC the lead byte leaves 2, the next byte makes it 0x82 and the last one
        // 0x20AC.
        code = (code << 6) | (text[i++] & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < minimum || code > 0x10FFFF || surrogate)
        return Replacement;
    return code;
}

void EncodeOne(char32_t code, std::string& out)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = Replacement;
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

static_assert(sizeof(wchar_t) == 4, "wide strings hold one code point per element");

std::wstring ToWide(const char* text, int length)
{
    std::wstring result;
    if (!text || length <= 0)
        return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // A byte yields at most one code point, so this capacity is enough for the whole result.
    result.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length;)
        result += static_cast<wchar_t>(DecodeOne(bytes, length, i));
    return result;
}

std::wstring ToWide(const std::string& text)
{
    // The other overload counts in int, so a larger size would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("ToWide: string too long");
    return ToWide(text.data(), static_cast<int>(text.size()));
}

std::string ToUtf8(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text)
        EncodeOne(static_cast<char32_t>(c), result);
    return result;
}

std::string GetModuleDirectoryUtf8()
{
    std::error_code error;
    // The error_code overload reports a failed read in `error` instead of throwing; the result is
    // then the empty string.
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::size_t slash = path.rfind('/');
    if (error || slash == std::string::npos)
        return {};
    // Keeps the slash, so that a file name can be appended directly: "/opt/zep/editor" gives
    // "/opt/zep/".
    return path.substr(0, slash + 1);
}

std::wstring GetModuleDirectory()
{
    return ToWide(GetModuleDirectoryUtf8());
}

} // namespace zep
