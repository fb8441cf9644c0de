#include "TranslateText.h"

namespace vexlor {
namespace {

// Indexed by the ASCII unit; units without an entry map to themselves.
constexpr std::array<char16_t, 128> asciiMap = [] {
    std::array<char16_t, 128> map{};
    for (char16_t c = 0; c < map.size(); ++c)
        map[c] = c;
    for (const LookAlike &entry : LookAlikeTable)
        map[entry.from] = entry.to;
    return map;
}();

} // namespace

void TranslateText(std::u16string_view in, char16_t *out)
{
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t c = in[k];
        out[k] = c < asciiMap.size() ? asciiMap[c] : c;
    }
}

std::u16string TranslateText(std::u16string_view in)
{
    std::u16string out(in.size(), u'\0');
    TranslateText(in, out.data());
    return out;
}

} // namespace vexlor
