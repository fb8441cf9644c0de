#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vexlor {

struct LookAlike {
    char16_t from;
    char16_t to;
};

// Every key is ASCII and no output is also a key, so translating twice
// changes nothing. Escapes keep the table safe from source-encoding settings.
inline constexpr std::array<LookAlike, 25> LookAlikeTable{{
    {u'a', u'\u00E2'}, {u'c', u'\u00A2'}, {u'e', u'\u00EB'}, {u'i', u'\u00EC'},
    {u'l', u'\u007C'}, {u'n', u'\u00F1'}, {u'o', u'\u00F8'}, {u'p', u'\u00FE'},
    {u'q', u'\u00B6'}, {u'u', u'\u00B5'}, {u'x', u'\u00D7'}, {u'y', u'\u00FD'},
    {u'A', u'\u00C5'}, {u'B', u'\u00DF'}, {u'C', u'\u00C7'}, {u'D', u'\u00D0'},
    {u'E', u'\u00CA'}, {u'I', u'\u00CF'}, {u'L', u'\u00A3'}, {u'N', u'\u00D1'},
    {u'O', u'\u00D5'}, {u'U', u'\u00DC'}, {u'Y', u'\u00A5'}, {u'?', u'\u00BF'},
    {u',', u'\u00B8'},
}};

// A combining mark of the blocks that accent Latin letters (U+0300-036F,
// 1AB0-1AFF, 1DC0-1DFF, 20D0-20FF, FE20-FE2F). A key followed by one is a
// different letter (e and U+0301 is é, written in two), and is left as it
// is, as the precomposed é is.
inline constexpr char16_t CombiningMarkBlocks[][2] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};

constexpr bool isCombiningMark(char16_t c)
{
    for (const auto &[first, last] : CombiningMarkBlocks)
        if (c >= first && c <= last)
            return true;
    return false;
}

// Writes in.size() code units to out. Works on UTF-16 code units: every key
// is a single unit, so surrogates and all other units pass through untouched.
// Uses a vector routine where the processor has one.
void TranslateText(std::u16string_view in, char16_t *out);

std::u16string TranslateText(std::u16string_view in);

// The plain one-unit-at-a-time loop, the reference the vector routine is
// held to.
void TranslateTextPlain(std::u16string_view in, char16_t *out);

} // namespace vexlor
