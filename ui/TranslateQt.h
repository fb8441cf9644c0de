#pragma once

// The one adapter between Qt's strings and the translation core.

#include <QString>
#include <QStringView>

namespace vexlor {

QString TranslateText(QStringView text);

} // namespace vexlor
