#include "Form.h"

#include "Accessible.h"
#include "Appearance.h"
#include "Frame.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "PictureBox.h"
#include "Platform.h"
#include "Surface.h"
#include "TextBox.h"
#include "TextLine.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Toolkit {

QFont uiFont(double scale)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(std::lround(11 * scale)));
    return font;
}

double textScale()
{
    const double points = QGuiApplication::font().pointSizeF();
    return points > 11 ? std::min(points / 11, 4.0) : 1.0;
}

namespace {

QString str(QStringView view)
{
    return view.toString();
}

QFont fontFor(const Font &font, const QFont &fallback, double scale)
{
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
    if (picture.deviceIndependentSize().toSize() == room)
        return picture;
    QPixmap larger = picture.scaled(room * picture.devicePixelRatio(), Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation);
    larger.setDevicePixelRatio(picture.devicePixelRatio());
    return larger;
}

// The focus ring: a line this wide, this far outside the control, in the
// scheme's highlight where that stands out 3:1 from the window, else in its
// text colour. Styles mark the focus faintly or not at all (Fusion's
// buttons not at all); the ring is the same on every control and scheme.
constexpr int ringWidth = 2;
constexpr int ringGap = 1;

// Buttons, text boxes, pictures and frames are real windows in the classic
// toolkits and always sit in front of labels, images and lines.
bool isWindowed(Kind kind)
{
    return kind != Kind::Label && kind != Kind::Image && kind != Kind::Line;
}

} // namespace

Form::Form(const Design &design, QWidget *owner)
    : QDialog(owner)
{
    // Once per process, before any control is made.
    static const bool accessible = (QAccessible::installFactory(accessibleFactory), watchForScreenReaders(), true);
    Q_UNUSED(accessible)

    setObjectName(QLatin1StringView(design.name));
    taskbar_ = design.taskbar;
    setAttribute(Qt::WA_DeleteOnClose);
    scale_ = textScale();
    const auto px = [this](int twips) { return Toolkit::px(twips, scale_); };
    setFont(uiFont(scale_));

    Qt::WindowFlags flags = (design.taskbar ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    if (!design.caption.isEmpty() || design.controlBox)
        flags |= Qt::WindowTitleHint;
    if (design.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!(flags & Qt::WindowTitleHint) && Platform::needsFramelessForNoTitle())
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    setWindowTitle(str(design.caption));
    if (!design.accessibleName.isEmpty())
        setAccessibleName(str(design.accessibleName));
    if (design.icon)
        setWindowIcon(design.icon());

    const QSize client(px(design.clientWidth), px(design.clientHeight));
    designed_ = client;
    setFixedSize(client);
    if (design.startUp == StartUp::Manual) {
        setGeometry(QRect(QPoint(px(design.left), px(design.top)), client));
    } else if (design.startUp == StartUp::CenterScreen) {
        QRect placed(QPoint(), client);
        placed.moveCenter((owner ? owner->screen() : QGuiApplication::primaryScreen())
                              ->geometry().center());
        setGeometry(placed);
    }

    QList<std::pair<int, QWidget *>> tabStops;
    QList<QWidget *> windowed;
    for (const Control &c : design.controls) {
        // A wrong table fails at once, naming the control, in every build.
        QWidget *parent = c.container ? findChild<QWidget *>(QLatin1StringView(c.container)) : this;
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
            button->setDefault(c.settings.testFlag(Setting::Default));
            if (c.settings & Setting::Cancel)
                cancel_ = button;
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
            label->setWordWrap(!(c.settings & Setting::AutoSize));
            widget = label;
            break;
        }
        case Kind::PictureBox: {
            auto *picture = new PictureBox(parent);
            picture->setPicture(c.picture());
            // At a larger text size the picture grows to the designed box.
            if (scale_ != 1) {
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
                              QColor(c.colour), std::max(1, int(std::lround(c.lineWidth * scale_))),
                              parent);
            break;
        }

        widget->setObjectName(QLatin1StringView(c.name));
        if (c.index >= 0)
            widget->setProperty("Index", c.index);
        widget->setFont(fontFor(c.font, font(), scale_));
        if (c.kind != Kind::Line)
            widget->setGeometry(box);
        if (c.settings & Setting::AutoSize)
            widget->adjustSize();
        if (c.settings & Setting::BlackText)
            blackText_.append(widget);
        if (!c.tooltip.isEmpty()) {
            widget->setToolTip(str(c.tooltip));
            widget->setAccessibleDescription(str(c.tooltip));
        }
        if (!c.accessibleName.isEmpty())
            widget->setAccessibleName(str(c.accessibleName));
        if (c.settings & Setting::Hidden)
            widget->hide();
        if (c.tabIndex >= 0 && widget->focusPolicy() != Qt::NoFocus)
            tabStops.append({c.tabIndex, widget});
        if (isWindowed(c.kind))
            windowed.append(widget);
        // Key preview: a filter on each control sees a key before the
        // control does, which no single window-level hook in Qt can.
        if (design.keyPreview)
            widget->installEventFilter(this);
    }

    for (QWidget *widget : windowed)
        widget->raise();
    std::ranges::stable_sort(tabStops, {}, &std::pair<int, QWidget *>::first);
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    for (const auto &stop : tabStops)
        tabOrder_.append(stop.second);
    if (design.keyPreview)
        installEventFilter(this);
    applyBlackText();
    connect(qApp, &QApplication::focusChanged, this, &Form::followFocus);
}

// Where the ring goes: around the control with the keyboard focus, while
// this window has the keyboard.
QRect Form::focusRing() const
{
    QWidget *focused = focusWidget();
    if (!focused || focused == this || !isActiveWindow() || !focused->isVisible())
        return {};
    const int out = ringGap + ringWidth;
    return QRect(focused->mapTo(this, QPoint()), focused->size()).adjusted(-out, -out, out, out);
}

void Form::followFocus()
{
    const QRect ring = focusRing();
    if (ring == ringShown_)
        return;
    update(ringShown_);
    update(ring);
    ringShown_ = ring;
}

void Form::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The styles draw the edges of boxes and buttons in greys that a black
    // or white window swallows; in a high-contrast scheme each gets one in
    // the text colour, in the gap before the focus ring.
    if (Appearance::isHighContrast(palette())) {
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        for (QWidget *control : std::as_const(tabOrder_)) {
            if (control->isVisible()
                && (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                    || qobject_cast<QAbstractScrollArea *>(control)))
                painter.drawRect(QRect(control->mapTo(this, QPoint()), control->size()).adjusted(-1, -1, 0, 0));
        }
    }
    const QRect ring = focusRing();
    if (ring.isEmpty())
        return;
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor window = palette().color(QPalette::Active, QPalette::Window);
    const QColor colour = Appearance::contrast(highlight, window) >= 3 ? highlight
                                                           : palette().color(QPalette::Active, QPalette::WindowText);
    painter.fillRect(ring.x(), ring.y(), ring.width(), ringWidth, colour);
    painter.fillRect(ring.x(), ring.bottom() - ringWidth + 1, ring.width(), ringWidth, colour);
    painter.fillRect(ring.x(), ring.y(), ringWidth, ring.height(), colour);
    painter.fillRect(ring.right() - ringWidth + 1, ring.y(), ringWidth, ring.height(), colour);
}

// Shift+F1 shows the focused control's tooltip, for those who cannot hover.
void Form::keyPressEvent(QKeyEvent *event)
{
    QWidget *focused = focusWidget();
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::ShiftModifier && focused
        && !focused->toolTip().isEmpty()) {
        // A tooltip still on screen would only change its text, which
        // screen readers do not present; a new one is shown instead.
        QToolTip::hideText();
        QToolTip::showText(focused->mapToGlobal(QPoint(0, focused->height())), focused->toolTip(),
                           focused);
        toolTipShown();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Form::event(QEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // A Wayland compositor tells its fractional scale once the window exists,
    // often with a configure of the designed size close behind, which Qt
    // applies after this: the fit is made again once that has landed.
    if (event->type() == QEvent::DevicePixelRatioChange)
        fitPixels();
    else if (event->type() == QEvent::Resize && size() == designed_)
        QMetaObject::invokeMethod(this, &Form::fitPixels, Qt::QueuedConnection);
#endif
    return QDialog::event(event);
}

// At a fractional scale on Wayland the window grows by a pixel where its
// designed size would make part pixels. X servers take any size as it is.
void Form::fitPixels()
{
    if (!Platform::isWayland())
        return;
    const qreal ratio = devicePixelRatio();
    const QSize fitted(wholePixels(designed_.width(), ratio),
                       wholePixels(designed_.height(), ratio));
    if (fitted == size())
        return;
    setFixedSize(fitted);
    resize(fitted); // where the limits stand already and the size went back
}

void Form::showEvent(QShowEvent *event)
{
    // Sent once the native window exists and before it is mapped.
    if (!taskbar_ && !event->spontaneous())
        Platform::keepOffTaskbar(this);
    QDialog::showEvent(event);
}

void Form::applyBlackText()
{
    // Black as designed on a light window; on a dark colour scheme black
    // would be unreadable, so there the scheme's own text colour stays.
    const bool light = palette().color(QPalette::Window).lightness() >= 128;
    for (QWidget *widget : std::as_const(blackText_)) {
        QPalette palette; // inherits every role it does not set
        if (light)
            palette.setColor(QPalette::WindowText, Qt::black);
        widget->setPalette(palette);
    }
}

void Form::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyBlackText();
    if (event->type() == QEvent::ActivationChange)
        followFocus();
    QDialog::changeEvent(event);
}

void Form::missingControl(const char *name) const
{
    qFatal("%s: no such control in the design of %s", name, qPrintable(objectName()));
}

void Form::focusFirst()
{
    for (QWidget *widget : std::as_const(tabOrder_)) {
        if (widget->isVisibleTo(this) && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void Form::reject()
{
    // Esc: the cancel button's click, or nothing when the window has none.
    if (cancel_ && cancel_->isVisible() && cancel_->isEnabled())
        cancel_->click();
}

void Form::closeEvent(QCloseEvent *event)
{
    unloaded_ = true;
    // Owned windows go with their owner, not one event-loop turn later.
    for (Form *owned : findChildren<Form *>(Qt::FindDirectChildrenOnly))
        owned->close();
    // The owner takes the keyboard back, as in the classic toolkits; xfwm4
    // would give it to another window of the program.
    if (QWidget *owner = parentWidget(); owner && isActiveWindow() && owner->isVisible())
        owner->activateWindow();
    event->accept();
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the window sees each character key before the control
    // with the focus does. A key that the control ignores comes back up to
    // the window; only its first delivery counts.
    if (event->type() == QEvent::KeyPress) {
        QWidget *target = focusWidget() ? focusWidget() : this;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (watched == target && !text.isEmpty()) {
            int KeyAscii = text.at(0).unicode();
            Form_KeyPress(KeyAscii);
            if (KeyAscii == 0 || unloaded_)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form::mousePressEvent(QMouseEvent *event)
{
    pressed_ = pressOnSurface(this, event);
}

void Form::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseOnSurface(this, event, pressed_))
        Form_Click();
}

void activate(QWidget *window)
{
    // Not QWidget::activateWindow: Qt counts an owned window active while
    // its owner is, and asks for nothing then, so About stayed behind the
    // main window on Wayland and on mutter.
    QWindow *handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() != handle)
        handle->requestActivate();
}

void Unload(Form *form)
{
    form->close();
}

} // namespace Toolkit
