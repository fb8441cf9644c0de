/*
 * Turns a window's design into a Qt window and its controls, scaled by the desktop's text size.
 * build() sets the window's frame, title, size and place from the design. It then creates each
 * control in table order under the window or its named container, giving each one its font, box,
 * tooltip and focus. Next it stacks the windowed controls in front of the rest and chains the tab
 * stops by their tab index. It returns what the window needs later: the tab order, the controls
 * drawn black on a light window, and the Cancel button.
 */
#include "Build.h"

#include "Frame.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "Platform.h"
#include "PictureBox.h"
#include "TextBox.h"
#include "TextLine.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Toolkit {

QFont uiFont(double scale)
{
    // The pixel size is 11 times the scale, rounded: at a scale of 1.5, 16.5 rounds to 17 px.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(11 * scale)));
    return font;
}

double textScale()
{
    // A font set in pixels has a point size of -1, which falls to the factor of 1 below.
    const double points = QGuiApplication::font().pointSizeF();
    // Only sizes above 11 points scale, capped at 4: 13.2 pt gives 1.2; 50 pt gives 4; 9 pt gives
    // 1.
    return points > 11 ? std::min(points / 11, 4.0) : 1.0;
}

namespace {

QString str(QStringView view)
{
    return view.toString();
}

QFont fontFor(const Font &font, const QFont &fallback, double scale)
{
    // A control with no point size of its own keeps the window's font.
    if (font.points <= 0)
        return fallback;
    QFont result(str(font.family));
    result.setPixelSize(fontPx(font.points, scale));
    result.setBold(font.bold);
    return result;
}

// A picture drawn larger to fill `room`, in device-independent pixels.
QPixmap enlarged(const QPixmap &picture, QSize room)
{
    // A picture that already fills the room is returned as it is, without a resample.
    if (picture.deviceIndependentSize().toSize() == room)
        return picture;
    // Scales in device pixels, so a high-DPI picture stays sharp: a room of 100x50 at ratio 2 fits
    // within 200x100, and the aspect ratio can leave one side short.
    QPixmap larger = picture.scaled(room * picture.devicePixelRatio(), Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation);
    // The ratio is set on the copy so that it measures `room` in device-independent pixels again.
    larger.setDevicePixelRatio(picture.devicePixelRatio());
    return larger;
}

// Buttons, text boxes, pictures and frames are real windows in the classic
// toolkits and always sit in front of labels, images and lines.
bool isWindowed(Kind kind)
{
    return kind != Kind::Label && kind != Kind::Image && kind != Kind::Line;
}

} // namespace

Built build(QDialog *window, const Design &design, double scale, QObject *keyPreview)
{
    const auto px = [scale](int twips) { return Toolkit::px(twips, scale); };
    Built built;
    // With CustomizeWindowHint, the window shows only the decorations whose hints are added below.
    Qt::WindowFlags flags = (design.taskbar ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    if (!design.caption.isEmpty() || design.controlBox)
        flags |= Qt::WindowTitleHint;
    if (design.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A window with neither caption nor control box gets no title bar; where the platform would
    // draw one anyway, it loses its frame entirely.
    if (!(flags & Qt::WindowTitleHint) && Platform::needsFramelessForNoTitle())
        flags |= Qt::FramelessWindowHint;
    window->setWindowFlags(flags);
    window->setWindowTitle(str(design.caption));
    if (!design.accessibleName.isEmpty())
        window->setAccessibleName(str(design.accessibleName));
    if (design.icon)
        window->setWindowIcon(design.icon());

    const QSize client(px(design.clientWidth), px(design.clientHeight));
    window->setFixedSize(client);
    // Manual takes the designed corner; CenterScreen centres on the owner's screen, or the primary
    // one without an owner. Any other start-up leaves placement to the window system.
    if (design.startUp == StartUp::Manual) {
        window->setGeometry(QRect(QPoint(px(design.left), px(design.top)), client));
    } else if (design.startUp == StartUp::CenterScreen) {
        QRect placed(QPoint(), client);
        const QWidget *owner = window->parentWidget();
        placed.moveCenter((owner ? owner->screen() : QGuiApplication::primaryScreen())
                              ->geometry().center());
        window->setGeometry(placed);
    }

    QList<std::pair<int, QWidget *>> tabStops;
    QList<QWidget *> windowed;
    for (const Control &c : design.controls) {
        // A wrong table fails at once, naming the control, in every build.
        QWidget *parent = c.container ? window->findChild<QWidget *>(QLatin1StringView(c.container)) : window;
        if (!parent)
            qFatal("%s: design error in %s: container %s must come before it", c.name, design.name,
                   c.container);
        if ((c.kind == Kind::PictureBox || c.kind == Kind::Image) && !c.picture)
            qFatal("%s: design error in %s: a picture control needs a picture", c.name,
                   design.name);
        const QRect box(px(c.left), px(c.top), px(c.width), px(c.height));
        QWidget *widget = nullptr;

        switch (c.kind) {
        case Kind::CommandButton: {
            auto *button = new QPushButton(str(c.caption), parent);
            // If several controls are marked Cancel, the last one becomes built.cancel.
            button->setDefault(c.settings.testFlag(Setting::Default));
            if (c.settings & Setting::Cancel)
                built.cancel = button;
            widget = button;
            break;
        }
        case Kind::TextBox:
            if (c.settings & Setting::MultiLine)
                widget = new TextBox(parent);
            else
                widget = new TextLine(c.settings.testFlag(Setting::KeepSelection), parent);
            break;
        case Kind::Label: {
            auto *label = new Label(str(c.caption), parent);
            // An auto-sized label keeps one line and is sized to its text further down.
            label->setWordWrap(!(c.settings & Setting::AutoSize));
            widget = label;
            break;
        }
        case Kind::PictureBox: {
            auto *picture = new PictureBox(parent);
            picture->setPicture(c.picture());
            // At a larger text size the picture grows to the designed box.
            if (scale != 1) {
                // The frame is taken off both sides: a 96x64 box with a 2 px frame leaves 92x60
                // for the picture.
                const int border = 2 * picture->frameWidth();
                picture->setPicture(enlarged(c.picture(), box.size() - QSize(border, border)));
            }
            if (c.settings & Setting::TabStop)
                picture->setFocusPolicy(Qt::StrongFocus);
            widget = picture;
            break;
        }
        case Kind::Image: {
            auto *image = new Image(parent);
            image->setPicture(c.picture());
            widget = image;
            break;
        }
        case Kind::Frame:
            widget = new Frame(parent);
            break;
        case Kind::Line:
            widget = new Line(QPoint(px(c.left), px(c.top)), QPoint(px(c.x2), px(c.y2)),
                              QColor(c.colour), std::max(1, int(std::lround(c.lineWidth * scale))),
                              parent);
            break;
        }

        widget->setObjectName(QLatin1StringView(c.name));
        if (c.index >= 0)
            widget->setProperty("Index", c.index);
        widget->setFont(fontFor(c.font, window->font(), scale));
        // A line is placed by its end points in its constructor, so it gets no box.
        if (c.kind != Kind::Line)
            widget->setGeometry(box);
        // Runs after setGeometry: the size comes from the content while the designed position
        // stays.
        if (c.settings & Setting::AutoSize)
            widget->adjustSize();
        if (c.settings & Setting::BlackText)
            built.blackText.append(widget);
        if (!c.tooltip.isEmpty()) {
            widget->setToolTip(str(c.tooltip));
            widget->setAccessibleDescription(str(c.tooltip));
        }
        if (!c.accessibleName.isEmpty())
            widget->setAccessibleName(str(c.accessibleName));
        if (c.settings & Setting::Hidden)
            widget->hide();
        // Controls that cannot take focus are left out of the tab chain even when the design gives
        // them an index.
        if (c.tabIndex >= 0 && widget->focusPolicy() != Qt::NoFocus)
            tabStops.append({c.tabIndex, widget});
        if (isWindowed(c.kind))
            windowed.append(widget);
        // Key preview: a filter on each control sees a key before the
        // control does, which no single window-level hook in Qt can.
        if (design.keyPreview)
            widget->installEventFilter(keyPreview);
    }

    // Raised in table order after all controls exist, so the windowed ones sit above labels,
    // images and lines, and later windowed ones above earlier.
    for (QWidget *widget : windowed)
        widget->raise();
    // A stable sort keeps equal tab indexes in table order.
    std::ranges::stable_sort(tabStops, {}, &std::pair<int, QWidget *>::first);
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    for (const auto &stop : tabStops)
        built.tabOrder.append(stop.second);
    return built;
}

} // namespace Toolkit
