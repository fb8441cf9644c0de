#pragma once

#include "Form.h"

// The product panel behind the easter egg; any key or a click on its
// background closes it.
class frmSplash : public Toolkit::Form
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *owner);

protected:
    void Form_Click() override;
    void Form_KeyPress(int &KeyAscii) override;

private:
    void Frame1_Click();
};
