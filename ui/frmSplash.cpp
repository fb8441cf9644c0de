/*
 * A panel made of one frame that holds three labels and a logo image, with no control box and no
 * caption. A click on the frame or the form, or any key, closes it: all three handlers call
 * Unload.
 */
#include "frmSplash.h"

#include "Artwork.h"
#include "Frame.h"

using namespace Toolkit;

namespace {

// Builds the bold Arial fonts used by the two large labels, at 18 and 32.25 points.
constexpr Font arialBold(double points)
{
    return {.family = u"Arial", .points = points, .bold = true};
}

// Every control except Frame1 names Frame1 as its container. At left 120 and width 7200, Frame1
// ends at 7320 of the 7380 client width.
const Control controls[] = {
    {.kind = Kind::Frame, .name = "Frame1", .left = 120, .top = 0, .width = 7200, .height = 4170,
     .tabIndex = 0},
    {.kind = Kind::Label, .name = "lblCompanyProduct", .left = 4440, .top = 720, .width = 1560,
     .height = 435, .caption = u"Vexlor", .tabIndex = 3, .settings = Setting::AutoSize,
     .container = "Frame1", .font = arialBold(18)},
    {.kind = Kind::Label, .name = "lblProductName", .left = 3840, .top = 1320, .width = 2820,
     .height = 765, .caption = u"Vexlor", .tabIndex = 2, .settings = Setting::AutoSize,
     .container = "Frame1", .font = arialBold(32.25)},
    {.kind = Kind::Image, .name = "imgLogo", .left = 120, .top = 795, .width = 2175,
     .height = 2385, .container = "Frame1", .accessibleName = u"Vexlor logo",
     .picture = splashLogo},
    {.kind = Kind::Label, .name = "Label1", .left = 4920, .top = 240, .width = 735, .height = 255,
     .caption = u"Vexlor", .tabIndex = 1, .container = "Frame1"},
};

const Design design = {
    .name = "frmSplash",
    .caption = u"",
    .accessibleName = u"Vexlor",
    .controlBox = false,
    .taskbar = false,
    .keyPreview = true,
    .startUp = StartUp::CenterScreen,
    .clientWidth = 7380,
    .clientHeight = 4245,
    .controls = controls,
};

} // namespace

frmSplash::frmSplash(QWidget *owner)
    : Form(design, owner)
{
    // The frame covers most of the form, so its clicks need a handler of their own. Form_Click
    // catches only the margins left around it: 120 on the left, 60 on the right and 75 below.
    connect(control<Frame>("Frame1"), &Frame::clicked, this, &frmSplash::Frame1_Click);
}

void frmSplash::Form_Click()
{
    Unload(this);
}

void frmSplash::Frame1_Click()
{
    Unload(this);
}

void frmSplash::Form_KeyPress(int &KeyAscii)
{
    // The key is not looked at, so any key closes the panel.
    Q_UNUSED(KeyAscii)
    Unload(this);
}
