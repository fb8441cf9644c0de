#pragma once

#include <QLabel>

namespace Toolkit {

// A label. Its caption is set through setCaption, so that a message that
// appears at run time, where the label was empty, reaches screen readers:
// they announce a notification when it shows, and ignore a label whose text
// merely changes.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(const QString &caption, QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    // Whether the caption arrived at run time into an empty label.
    bool isMessage() const { return message_; }

private:
    bool message_ = false;
};

} // namespace Toolkit
