#pragma once

#include <QFrame>
#include <QPixmap>

namespace Toolkit {

// A picture inside a border; with auto-size it takes the picture's size.
// It paints the picture itself: QLabel smooths it on HiDPI screens.
class PictureBox : public QFrame
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return picture_; }
    QSize sizeHint() const override;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace Toolkit
