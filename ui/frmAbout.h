#pragma once

#include "Form.h"

class QPushButton;

namespace Toolkit {
class Label;
}

// Help and credits, with an easter egg behind a double-click on the icon.
class frmAbout : public Toolkit::Form
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner);

protected:
    void Form_Load() override;

private:
    void picIcon_DblClick();
    void cmdOK_Click();
    void Command1_Click();

    QPushButton *Command1;
    Toolkit::Label *lblVersion;
    Toolkit::Label *lblDisclaimer;
};
