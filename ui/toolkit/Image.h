#pragma once

#include <QPixmap>
#include <QWidget>

namespace Toolkit {

// A picture stretched to the control's box, pixel for pixel so pixel art
// stays sharp.
class Image : public QWidget
{
    Q_OBJECT

public:
    explicit Image(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace Toolkit
