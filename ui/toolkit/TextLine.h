#pragma once

#include <QLineEdit>

namespace Toolkit {

// A single-line text box that takes text of any length: QLineEdit's default
// silently cuts it at 32,767 characters. With keepSelection it keeps its
// selection and caret, painted as they are, while another control has the
// focus: QLineEdit drops the selection on every focus move inside the
// window, and a later insert would then no longer replace what the user
// selected.
class TextLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextLine(bool keepSelection, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool keepSelection_;
};

} // namespace Toolkit
