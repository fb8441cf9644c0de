#pragma once

#include <QWidget>

namespace Toolkit {

// A line between two points; clicks go through it to what lies under it.
class Line : public QWidget
{
    Q_OBJECT

public:
    Line(QPoint from, QPoint to, QColor colour, int width, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLine line_;
    QColor colour_;
    int width_;
};

} // namespace Toolkit
