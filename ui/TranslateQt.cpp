#include "TranslateQt.h"

#include "TranslateText.h"

namespace vexlor {

QString TranslateText(QStringView text)
{
    // QChar and char16_t are both one UTF-16 code unit.
    QString out(text.size(), Qt::Uninitialized);
    TranslateText(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())),
                  reinterpret_cast<char16_t *>(out.data()));
    return out;
}

} // namespace vexlor
