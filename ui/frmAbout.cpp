/*
 * A window describing the program, built by the Form base from the static design and control
 * tables below. The constructor looks controls up by their design names and wires their signals to
 * the handlers. Form_Load overrides the window title and the version caption. A double-click on
 * the icon fills the disclaimer and shows the hidden Command1, whose click opens frmSplash. OK
 * unloads the window.
 */
#include "frmAbout.h"

#include "Artwork.h"
#include "Label.h"
#include "PictureBox.h"
#include "frmSplash.h"

#include <QLabel>
#include <QPushButton>

using namespace Toolkit;

namespace {

// Command1 starts Hidden, and only picIcon_DblClick shows it. The two Line1 entries share a name
// and are told apart by index. Each name the constructor looks up must appear here.
const Control controls[] = {
    {.kind = Kind::CommandButton, .name = "Command1", .left = 1560, .top = 3120, .width = 1455,
     .height = 375, .caption = u"Unlock", .tabIndex = 6, .settings = Setting::Hidden},
    {.kind = Kind::PictureBox, .name = "picIcon", .left = 240, .top = 240, .width = 540,
     .height = 540, .tooltip = u"This is also a picture", .tabIndex = 1,
     .settings = Setting::AutoSize | Setting::TabStop,
     .accessibleName = u"Vexlor logo", .picture = appPicture},
    {.kind = Kind::CommandButton, .name = "cmdOK", .left = 4365, .top = 3120, .width = 1260,
     .height = 345, .caption = u"OK", .tabIndex = 0, .settings = Setting::Default | Setting::Cancel},
    {.kind = Kind::Line, .name = "Line1", .left = 120, .top = 2640, .x2 = 5684, .y2 = 2640,
     .index = 1, .colour = qRgb(128, 128, 128)},
    {.kind = Kind::Label, .name = "lblDescription", .left = 1050, .top = 1125, .width = 3885,
     .height = 1410,
     .caption = u"Although you can obtain help by holding the mouse over various objects in the "
                u"main progam window, here's a more detailed explanation of use:"
                u"                    "
                u"Type your message in the To Translate box. Then press enter or click Translate. "
                u"Highlite the text in the Translated box and press Ctrl+X. Paste into another "
                u"program using Shift-Insert or Ctrl+V.",
     .tabIndex = 2, .settings = Setting::BlackText},
    {.kind = Kind::Label, .name = "lblTitle", .left = 1050, .top = 240, .width = 3885,
     .height = 480,
     .caption = u"Vexlor - ASCII Extended Charector Set Translator By Orvick and Brastel",
     .tabIndex = 4, .settings = Setting::BlackText},
    {.kind = Kind::Line, .name = "Line1", .left = 105, .top = 2640, .x2 = 5654, .y2 = 2640,
     .index = 0, .colour = qRgb(255, 255, 255), .lineWidth = 2},
    {.kind = Kind::Label, .name = "lblVersion", .left = 1050, .top = 780, .width = 3885,
     .height = 225, .caption = u"Version 1.3.6", .tabIndex = 5},
    {.kind = Kind::Label, .name = "lblDisclaimer", .left = 375, .top = 2745, .width = 3870,
     .height = 825, .caption = u"", .tabIndex = 3, .settings = Setting::BlackText},
};

// Manual start-up places the window at left and top. cmdOK, at left 4365 and width 1260, ends at
// 5625, inside the 5730 client width.
const Design design = {
    .name = "frmAbout",
    .caption = u"About",
    .icon = appIcon,
    .taskbar = false,
    .startUp = StartUp::Manual,
    .left = 2340,
    .top = 1935,
    .clientWidth = 5730,
    .clientHeight = 3660,
    .controls = controls,
};

} // namespace

// The three kept pointers are looked up once, in the initializer list, so that the handlers can
// reach those controls later.
frmAbout::frmAbout(QWidget *owner)
    : Form(design, owner)
    , Command1(control<QPushButton>("Command1"))
    , lblVersion(control<Label>("lblVersion"))
    , lblDisclaimer(control<Label>("lblDisclaimer"))
{
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);
    // cmdOK and picIcon are needed only for their signals, so they are looked up here and not
    // kept.
    connect(control<QPushButton>("cmdOK"), &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(control<PictureBox>("picIcon"), &PictureBox::doubleClicked, this,
            &frmAbout::picIcon_DblClick);
}

void frmAbout::Form_Load()
{
    // These replace the design's "About" caption and its "Version 1.3.6" caption once the form
    // loads.
    setWindowTitle(QStringLiteral("About Vexlor"));
    lblVersion->setCaption(QStringLiteral("Version 1.0   Revision A"));
}

void frmAbout::picIcon_DblClick()
{
    // The disclaimer is empty in the design until this runs. Repeated double-clicks only set the
    // same caption again.
    lblDisclaimer->setCaption(QStringLiteral("You found the super secret easter egg of coolness."));
    Command1->setVisible(true);
}

void frmAbout::cmdOK_Click()
{
    Unload(this);
}

void frmAbout::Command1_Click()
{
    // This form is passed as the owner of the splash.
    Show<frmSplash>(this);
}
