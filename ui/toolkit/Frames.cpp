#include "Frames.h"

#include "Appearance.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace Toolkit {

namespace {

// The ring: a line this wide, this far outside the control, in the scheme's
// highlight where that stands out 3:1 from the window, else in its text
// colour. An edge is one pixel wide, just outside the control.
constexpr int ringWidth = 2;
constexpr int ringGap = 1;
constexpr int edgeWidth = 1;

const QLatin1StringView ringName("qt_focus_ring"), edgeName("qt_edge");

// QFocusFrame asks its margins without naming itself but in the option.
bool isEdge(const QStyleOption *option, const QWidget *widget)
{
    const QObject *frame = widget ? widget : option ? option->styleObject : nullptr;
    return frame && frame->objectName() == edgeName;
}

class FrameStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
            return isEdge(option, widget) ? edgeWidth : ringGap + ringWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Only the band is the frame's: the gap and the control show through.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_FocusFrame_Mask) {
            if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returned)) {
                const int width = isEdge(option, widget) ? edgeWidth : ringWidth;
                mask->region = QRegion(option->rect) - option->rect.adjusted(width, width, -width, -width);
            }
            return 1;
        }
        if (hint == SH_FocusFrame_AboveWidget)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element != CE_FocusFrame)
            return QProxyStyle::drawControl(element, option, painter, widget);
        const QPalette &palette = option->palette;
        const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
        QColor colour = text;
        int width = edgeWidth;
        if (isEdge(option, widget)) {
            if (!Appearance::isHighContrast(palette))
                return;
        } else {
            const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
            if (Appearance::contrast(highlight, palette.color(QPalette::Active, QPalette::Window)) >= 3)
                colour = highlight;
            width = ringWidth;
        }
        const QRect r = option->rect;
        painter->fillRect(r.x(), r.y(), r.width(), width, colour);
        painter->fillRect(r.x(), r.bottom() - width + 1, r.width(), width, colour);
        painter->fillRect(r.x(), r.y(), width, r.height(), colour);
        painter->fillRect(r.right() - width + 1, r.y(), width, r.height(), colour);
    }
};

QStyle *frameStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new FrameStyle;
        style->setParent(qApp);
    }
    return style;
}

QFocusFrame *newFrame(QWidget *parent, QLatin1StringView name)
{
    auto *frame = new QFocusFrame(parent);
    frame->setObjectName(name);
    frame->setStyle(frameStyle());
    return frame;
}

// The ring around the control with the keyboard focus, while its window
// has the keyboard: one frame a window, moved from control to control.
void focusMoved(QWidget *from, QWidget *to)
{
    if (from) {
        if (auto *ring = from->window()->findChild<QFocusFrame *>(ringName))
            ring->setWidget(nullptr);
    }
    if (!to || to->isWindow() || !to->isVisible())
        return;
    auto *ring = to->window()->findChild<QFocusFrame *>(ringName);
    if (!ring)
        ring = newFrame(to->window(), ringName);
    ring->setWidget(to);
}

} // namespace

void ringFocus()
{
    static const bool following =
        (QObject::connect(qApp, &QApplication::focusChanged, qApp, &focusMoved), true);
    Q_UNUSED(following)
}

void giveEdge(QWidget *control)
{
    newFrame(control->parentWidget(), edgeName)->setWidget(control);
}

} // namespace Toolkit
