#include "TranslateText.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Units from..to of a text of n units; the one after each is looked at for
// a combining mark.
void translatePlain(const char16_t *in, char16_t *out, std::size_t from, std::size_t to, std::size_t n)
{
    for (std::size_t k = from; k < to; ++k) {
        const char16_t c = in[k];
        const bool marked = k + 1 < n && isCombiningMark(in[k + 1]);
        out[k] = c < asciiMap.size() && !marked ? asciiMap[c] : c;
    }
}

#if defined(__x86_64__)

// Every key lies in 0x20..0x7F and every output is its key plus less than
// 0x100, so the translation is "add a byte looked up by the unit's two
// nibbles": one 16-entry table for each high nibble 2..7.
constexpr int firstNibble = 2;
constexpr int nibbleTables = 6;
constexpr auto deltaTables = [] {
    std::array<std::array<std::uint8_t, 16>, nibbleTables> tables{};
    for (const LookAlike &entry : LookAlikeTable)
        tables[(entry.from >> 4) - firstNibble][entry.from & 0xF] =
            static_cast<std::uint8_t>(entry.to - entry.from);
    return tables;
}();
static_assert([] {
    for (const LookAlike &entry : LookAlikeTable)
        if (entry.from < 0x20 || entry.from > 0x7F || entry.to < entry.from
            || entry.to - entry.from > 0xFF)
            return false;
    return true;
}());

// Whether any of the 16 units is a combining mark (isCombiningMark).
__attribute__((target("avx2"))) inline bool anyMark(__m256i units)
{
    __m256i found = _mm256_setzero_si256();
    for (const auto &[first, last] : CombiningMarkBlocks) {
        const __m256i offset = _mm256_sub_epi16(units, _mm256_set1_epi16(short(first)));
        const __m256i within = _mm256_min_epu16(offset, _mm256_set1_epi16(short(last - first)));
        found = _mm256_or_si256(found, _mm256_cmpeq_epi16(offset, within));
    }
    return !_mm256_testz_si256(found, found);
}

// Whether any of the 32 units may be a combining mark, by its high byte
// alone (03, 1A, 1D, 20 or FE), looked up by the byte's two nibbles: a
// bit for each high nibble that goes with a low one. Cheap enough to ask
// of every block, and seldom true outside Greek and the marks themselves.
__attribute__((target("avx2"))) inline bool mayHoldMark(__m256i a, __m256i b)
{
    const __m256i byLow = _mm256_setr_epi8(4, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 8, 0,
                                           4, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 8, 0);
    const __m256i byHigh = _mm256_setr_epi8(1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8,
                                            1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
    const __m256i both = _mm256_and_si256(
        _mm256_shuffle_epi8(byLow, _mm256_and_si256(high, nibble)),
        _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(high, 4), nibble)));
    return !_mm256_testz_si256(both, both);
}

// Translates 32 units at a time; returns how many it did, leaving the rest
// to the plain loop. A block whose units are followed by a combining mark
// (the one after the block's last unit included) goes through the plain
// loop, so the vector code reads one unit past each block.
__attribute__((target("avx2"))) std::size_t translateAvx2(const char16_t *in, char16_t *out,
                                                          std::size_t n)
{
    __m256i tables[nibbleTables];
    for (int h = 0; h < nibbleTables; ++h)
        tables[h] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(deltaTables[h].data())));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();

    std::size_t k = 0;
    for (; k + 33 <= n; k += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k + 16));
        const __m256i nextA = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k + 1));
        const __m256i nextB = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k + 17));
        if (mayHoldMark(nextA, nextB) && (anyMark(nextA) || anyMark(nextB))) {
            translatePlain(in, out, k, k + 32, n);
            continue;
        }
        // To bytes with saturation: units of 0x100 and above become 0xFF or
        // 0x00, neither of which has an entry.
        const __m256i bytes = _mm256_packus_epi16(a, b);
        const __m256i low = _mm256_and_si256(bytes, nibble);
        const __m256i row = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
        __m256i delta = zero;
        for (int h = 0; h < nibbleTables; ++h) {
            const __m256i inRow = _mm256_cmpeq_epi8(row, _mm256_set1_epi8(char(h + firstNibble)));
            delta = _mm256_or_si256(delta,
                                    _mm256_and_si256(inRow, _mm256_shuffle_epi8(tables[h], low)));
        }
        // packus interleaved a and b per 128-bit lane; unpacking undoes it.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k),
                            _mm256_add_epi16(a, _mm256_unpacklo_epi8(delta, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k + 16),
                            _mm256_add_epi16(b, _mm256_unpackhi_epi8(delta, zero)));
    }
    return k;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");

#endif

} // namespace

void TranslateTextPlain(std::u16string_view in, char16_t *out)
{
    translatePlain(in.data(), out, 0, in.size(), in.size());
}

void TranslateText(std::u16string_view in, char16_t *out)
{
    std::size_t done = 0;
#if defined(__x86_64__)
    if (hasAvx2)
        done = translateAvx2(in.data(), out, in.size());
#endif
    translatePlain(in.data(), out, done, in.size(), in.size());
}

std::u16string TranslateText(std::u16string_view in)
{
    std::u16string out(in.size(), u'\0');
    TranslateText(in, out.data());
    return out;
}

} // namespace vexlor
