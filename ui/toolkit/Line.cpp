/*
 * A widget that paints one straight line and lets the mouse through it.
 */
#include "Line.h"

#include <QPainter>

namespace Toolkit {

Line::Line(QPoint from, QPoint to, QColor colour, int width, QWidget *parent)
    : QWidget(parent)
    , colour_(colour)
    , width_(width)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box is the line's bounds widened by the pen width, so a thick pen is not clipped:
    // (10,10) to (50,10) at width 2 gives (8,8) to (52,12).
    const QRect box = QRect(from, to).normalized().adjusted(-width, -width, width, width);
    setGeometry(box);
    line_ = QLine(from - box.topLeft(), to - box.topLeft());
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(colour_, width_));
    painter.drawLine(line_);
}

} // namespace Toolkit
