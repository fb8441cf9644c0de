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

#ifdef QT_CORE_LIB
// A whole text as it must come out, unit by unit.
inline QString translatedByHand(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(lookAlike(c.unicode()));
    return out;
}
#endif

} // namespace expected
