#pragma once

#include "ScreenPixels.h"

#include <QAccessibleWidget>

namespace Toolkit {

// The base of every control's interface here: a widget whose place on
// screen is in the pixels AT-SPI clients expect. Hit-testing
// (QAccessibleObject::childAt) asks the children's places, so it takes
// the same pixels.
class WidgetAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    QRect rect() const override { return toScreenPixels(QAccessibleWidget::rect(), widget()); }
};

} // namespace Toolkit
