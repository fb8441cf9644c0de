#include "Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace Toolkit {

Image::Image(QWidget *parent)
    : QWidget(parent)
{
}

void Image::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

void Image::paintEvent(QPaintEvent *)
{
    // No smooth transform: nearest-neighbour keeps the pixel art crisp.
    QPainter(this).drawPixmap(rect(), picture_);
}

void Image::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // an image has no click; do not pass it to the frame
}

} // namespace Toolkit
