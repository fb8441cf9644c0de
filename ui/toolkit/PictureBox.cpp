/*
 * Shows a pixmap inside a sunken panel frame, painted at the contents' top-left and clipped to the
 * contents, with the style's focus rectangle over it while focused. It emits clicked on a left
 * release inside the widget, and doubleClicked on a left double-click or an unmodified Space.
 */
#include "PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace Toolkit {

PictureBox::PictureBox(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

QSize PictureBox::sizeHint() const
{
    // The frame counts on both sides: a 100x50 picture with a frame width of 2 hints 104x54.
    const int border = 2 * frameWidth();
    return picture_.deviceIndependentSize().toSize() + QSize(border, border);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Keeps a picture larger than the contents from painting over the frame.
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), picture_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = contentsRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    // Space does what a double-click does, for those who use the keyboard;
    // Enter stays with the window's default button.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)
        emit doubleClicked();
    else
        QFrame::keyPressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the widget before releasing gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click's press and release come around this event, so clicked is also emitted for
    // it.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace Toolkit
