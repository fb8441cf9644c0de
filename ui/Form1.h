#pragma once

#include "Form.h"
#include "TextBox.h"
#include "TextLine.h"

// The main window: type a message, press Translate, copy the look-alike text.
class Form1 : public Toolkit::Form
{
    Q_OBJECT

public:
    explicit Form1(QWidget *owner = nullptr);

private:
    void Command1_Click();
    void Command2_Click();
    void cmdClose_Click();
    void Picture1_Click();
    void txtMulti_Change();
    void txtDisplay_Change();

    Toolkit::TextBox *txtMulti;
    Toolkit::TextLine *txtDisplay;
};
