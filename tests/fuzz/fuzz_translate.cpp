// libFuzzer target: the input's bytes, taken two at a time, are UTF-16 code
// units; every property of the translation is checked on them.

#include "LookAlikes.h"
#include "TranslateText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string in(size / 2, u'\0');
    std::memcpy(in.data(), data, in.size() * sizeof(char16_t));

    const std::u16string out = vexlor::TranslateText(in);
    check(out.size() == in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
        check(out[k] == expected::lookAlike(in, k));
    check(vexlor::TranslateText(out) == out);

    std::u16string plain(in.size(), u'\0');
    vexlor::TranslateTextPlain(in, plain.data());
    check(plain == out);
    return 0;
}
