/*
 * Converts between UTF-8 bytes and wide strings, and folds letter case for comparisons. fromUtf8
 * decodes one sequence at a time with decodeOne and maps each byte that starts no valid sequence
 * to U+DC80..U+DCFF. toUtf8 encodes with appendUtf8 and turns exactly that range back into the raw
 * byte. foldCase lowers fixed code-point ranges by fixed offsets, so its result does not depend on
 * the C locale.
 */
#include "platform/windows/win32/simulated/text_conversion.h"

#include <cstdint>

namespace win32::simulated {

namespace {
constexpr char32_t escapedByteBase = 0xDC00;

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // Two-byte form: U+00E9 becomes 0xC3 0xA9, its top bits after the 110 marker and its low
        // six after 10.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Length of the valid UTF-8 sequence at `pos` and its code point; 0 when
// the bytes there are not one (overlong forms and surrogates included).
std::size_t decodeOne(const std::string &text, std::size_t pos, char32_t &code)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    // Rejects overlong forms such as C0 80 (which decodes to 0, below the 0x80 minimum), values
    // past U+10FFFF and encoded surrogates.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

std::string toUtf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        // Only bytes 0x80..0xFF are ever escaped, since every byte below 0x80 decodes on its own:
        // byte 0xFF arrives as U+DCFF and leaves as 0xFF.
        if (c >= escapedByteBase + 0x80 && c <= escapedByteBase + 0xFF)
            out.push_back(static_cast<char>(c - escapedByteBase));
        else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            appendUtf8(out, 0xFFFD);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::wstring fromUtf8(const std::string &text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        const std::size_t length = decodeOne(text, pos, code);
        if (length == 0) {
            // One invalid byte is consumed at a time, so decoding resumes at the next byte: "a",
            // 0xFF, "b" gives a, U+DCFF, b.
            out.push_back(static_cast<wchar_t>(escapedByteBase + static_cast<unsigned char>(text[pos])));
            ++pos;
        } else {
            out.push_back(static_cast<wchar_t>(code));
            pos += length;
        }
    }
    return out;
}

std::wstring foldCase(const std::wstring &text)
{
    std::wstring out = text;
    for (wchar_t &c : out) {
        // Lowercase sits 0x20 above uppercase in ASCII, Latin-1, basic Greek and Cyrillic А..Я,
        // skipping 0xD7 (the multiplication sign) and 0x3A2; Cyrillic 0x400..0x40F lowers by 0x50,
        // so Ё (0x401) becomes ё (0x451).
        if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
            || (c >= 0x410 && c <= 0x42F))
            c += 0x20;
        else if (c >= 0x400 && c <= 0x40F)
            c += 0x50;
    }
    return out;
}

bool equalsIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    // Folding keeps the length, so strings of different lengths can never be equal and the size
    // check spares the two copies.
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

} // namespace win32::simulated
