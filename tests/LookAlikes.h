#pragma once

// The look-alike table written out by hand from the design, as an oracle
// that shares nothing with the program's own table.

#include <cstddef>
#include <string_view>

#ifdef QT_CORE_LIB
#include <QString>
#endif

namespace expected {

inline constexpr std::u16string_view keys = u"aceilnopquxyABCDEILNOUY?,";
inline constexpr std::u16string_view lookAlikes =
    u"\u00E2\u00A2\u00EB\u00EC\u007C\u00F1\u00F8\u00FE\u00B6\u00B5\u00D7\u00FD"
    u"\u00C5\u00DF\u00C7\u00D0\u00CA\u00CF\u00A3\u00D1\u00D5\u00DC\u00A5\u00BF\u00B8";
static_assert(keys.size() == 25 && lookAlikes.size() == 25);

// What one code unit must become.
constexpr char16_t lookAlike(char16_t unit)
{
    const std::size_t at = keys.find(unit);
    return at == std::u16string_view::npos ? unit : lookAlikes[at];
}

// The Unicode charts' blocks of marks that combine with Latin letters:
// Combining Diacritical Marks, their Extended and Supplement blocks, those
// for Symbols, and the Half Marks. A key with one after it is another
// letter, and stays.
constexpr bool combiningMark(char16_t unit)
{
    constexpr char16_t blocks[][2] = {
        {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};
    for (const auto &block : blocks)
        if (unit >= block[0] && unit <= block[1])
            return true;
    return false;
}

// What unit k of a text must become.
constexpr char16_t lookAlike(std::u16string_view text, std::size_t k)
{
    return k + 1 < text.size() && combiningMark(text[k + 1]) ? text[k] : lookAlike(text[k]);
}

#ifdef QT_CORE_LIB
// A whole text as it must come out.
inline QString translatedByHand(const QString &text)
{
    const std::u16string_view units(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    QString out = text;
    for (qsizetype k = 0; k < out.size(); ++k)
        out[k] = QChar(lookAlike(units, k));
    return out;
}
#endif

} // namespace expected
