/*
 * A box-bordered, sunken frame that emits clicked only when the press and the release both count
 * as on its surface.
 */
#include "Frame.h"

#include "Surface.h"

namespace Toolkit {

Frame::Frame(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void Frame::mousePressEvent(QMouseEvent *event)
{
    pressed_ = pressOnSurface(this, event);
}

void Frame::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseOnSurface(this, event, pressed_))
        emit clicked();
}

} // namespace Toolkit
