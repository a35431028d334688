/*
 * Tests bytes for strict UTF-8 and makes readable text of file names that may not be; both public
 * functions step through the input by the sequence length that one shared decoder reports.
 */
#include "game/Utf8.h"

#include <cstdio>

namespace vel::game
{

namespace
{

// The length of the valid UTF-8 sequence at `p`, or 0 when there is none.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned c = *p;
    if (c < 0x80)
        return 1;
    std::size_t more = 0;
    unsigned code = 0, least = 0;
    if ((c & 0xE0) == 0xC0)
        more = 1, code = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0)
        more = 2, code = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0)
        more = 3, code = c & 0x07, least = 0x10000;
    else
        return 0;
    // Checked before the loop reads ahead: a two-byte lead with one byte left is refused.
    if (static_cast<std::size_t>(end - p) <= more)
        return 0;
    for (std::size_t i = 1; i <= more; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 AF decodes to 0x2F,
    // below the 0x80 a two-byte form must reach.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return more + 1;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const std::size_t n = SequenceLength(p, end);
        if (!n)
            return false;
        p += n;
    }
    return true;
}

std::string FileNameText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end)
    {
        const std::size_t n = SequenceLength(p, end);
        if (n)
        {
            text.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        // Room for the percent sign, two hex digits and the terminating zero.
        char escaped[4];
        // Only one byte is consumed, so decoding resumes at the next: E2 82 41 becomes %E2%82A.
        std::snprintf(escaped, sizeof escaped, "%%%02X", *p++);
        text += escaped;
    }
    return text;
}

} // namespace vel::game
