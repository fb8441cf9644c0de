#include "Form1.h"

#include "Accessible.h"
#include "Artwork.h"
#include "BusyCursor.h"
#include "PictureBox.h"
#include "TranslateQt.h"
#include "frmAbout.h"

#include <QPushButton>

using namespace Toolkit;

namespace {

const Control controls[] = {
    {.kind = Kind::CommandButton, .name = "Command2", .left = 3000, .top = 1920, .width = 1095,
     .height = 495, .caption = u"&Hints/Tips", .tooltip = u"Get help here, stupid", .tabIndex = 7},
    {.kind = Kind::PictureBox, .name = "Picture1", .left = 5040, .top = 120, .width = 540,
     .height = 540, .tooltip = u"Duh, it's a picture", .tabIndex = 6, .settings = Setting::AutoSize,
     .accessibleName = u"Vexlor logo", .picture = appPicture},
    {.kind = Kind::CommandButton, .name = "Command1", .left = 120, .top = 1920, .width = 1215,
     .height = 495, .caption = u"&Translate", .tooltip = u"Press this, dumbass", .tabIndex = 2,
     .settings = Setting::Default},
    {.kind = Kind::TextBox, .name = "txtMulti", .left = 120, .top = 480, .width = 4695,
     .height = 375, .tooltip = u"type stuff here, idiot", .tabIndex = 0, .settings = Setting::MultiLine,
     .accessibleName = u"To Translate"},
    {.kind = Kind::TextBox, .name = "txtDisplay", .left = 120, .top = 1320, .width = 4695,
     .height = 375, .tooltip = u"this is where you copy from, brainiac", .tabIndex = 1,
     .settings = Setting::KeepSelection, .accessibleName = u"Translation"},
    {.kind = Kind::CommandButton, .name = "cmdClose", .left = 1560, .top = 1920, .width = 1215,
     .height = 495, .caption = u"&Close", .tooltip = u"don't press this", .tabIndex = 3,
     .settings = Setting::Cancel},
    {.kind = Kind::Label, .name = "Label2", .left = 120, .top = 1080, .width = 1455,
     .height = 255, .caption = u"Translation", .tooltip = u"Don't point to me", .tabIndex = 5},
    {.kind = Kind::Label, .name = "Label1", .left = 120, .top = 240, .width = 1695,
     .height = 255, .caption = u"To Translate", .tooltip = u"this isn't important", .tabIndex = 4},
};

const Design design = {
    .name = "Form1",
    .caption = u"Vexlor - ACSII Extended Charector Set Translator",
    .icon = appIcon,
    .clientWidth = 5685,
    .clientHeight = 2475,
    .controls = controls,
};

} // namespace

Form1::Form1(QWidget *owner)
    : Form(design, owner)
    , txtMulti(control<TextBox>("txtMulti"))
    , txtDisplay(control<TextLine>("txtDisplay"))
{
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(control<QPushButton>("cmdClose"), &QPushButton::clicked, this, &Form1::cmdClose_Click);
    connect(control<PictureBox>("Picture1"), &PictureBox::clicked, this, &Form1::Picture1_Click);
    connect(txtMulti, &QPlainTextEdit::textChanged, this, &Form1::txtMulti_Change);
    connect(txtDisplay, &QLineEdit::textChanged, this, &Form1::txtDisplay_Change);
}

void Form1::Command1_Click()
{
    // Inserting into a long output lays all of it out again, however short the input.
    const BusyCursor busy(txtMulti->document()->characterCount() + txtDisplay->text().size(),
                          txtDisplay);
    // The focus first, then the text over the kept selection or at the
    // caret: a screen reader reads the box, translation included, as the
    // focus arrives. Where the focus is there already, nothing moves, so
    // the translation is announced.
    const bool focusStays = txtDisplay->hasFocus();
    // Old undo steps go while the box is still unfocused, where a screen
    // reader ignores it, and before the insert, which stays undoable.
    if (!focusStays)
        txtDisplay->dropUndoPastBudget();
    txtDisplay->setFocus(Qt::OtherFocusReason);
    const QString translation = vexlor::TranslateText(txtMulti->text());
    txtDisplay->insert(translation);
    if (focusStays)
        announce(txtDisplay, translation);
}

void Form1::Command2_Click()
{
    Show<frmAbout>(this);
}

void Form1::cmdClose_Click()
{
    Unload(this);
}

void Form1::Picture1_Click()
{
}

void Form1::txtMulti_Change()
{
}

void Form1::txtDisplay_Change()
{
}
