#include "Form.h"

#include "Accessible.h"
#include "Build.h"
#include "Frames.h"
#include "Platform.h"
#include "Surface.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

namespace Toolkit {

Form::Form(const Design &design, QWidget *owner)
    : QDialog(owner)
{
    // Once per process, before any control is made.
    static const bool accessible = (QAccessible::installFactory(accessibleFactory), watchForScreenReaders(),
                                    ringFocus(), true);
    Q_UNUSED(accessible)

    setObjectName(QLatin1StringView(design.name));
    taskbar_ = design.taskbar;
    setAttribute(Qt::WA_DeleteOnClose);
    const double scale = textScale();
    setFont(uiFont(scale));
    built_ = build(this, design, scale, design.keyPreview ? this : nullptr);
    designed_ = size();
    for (QWidget *control : std::as_const(built_.tabOrder))
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
            || qobject_cast<QAbstractScrollArea *>(control))
            giveEdge(control);
    if (design.keyPreview)
        installEventFilter(this);
    // A window with no control that takes the keyboard takes it itself, so
    // that screen readers and magnifiers have a focus to follow into it.
    const QList<QWidget *> controls = findChildren<QWidget *>();
    if (std::none_of(controls.begin(), controls.end(),
                     [](const QWidget *control) { return control->focusPolicy() & Qt::TabFocus; }))
        setFocusPolicy(Qt::StrongFocus);
    applyBlackText();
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
    // Qt gives the focus on activation to a control, never to the window.
    if (event->type() == QEvent::WindowActivate && focusPolicy() != Qt::NoFocus && !focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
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
    for (QWidget *widget : std::as_const(built_.blackText)) {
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
    QDialog::changeEvent(event);
}

void Form::missingControl(const char *name) const
{
    qFatal("%s: no such control in the design of %s", name, qPrintable(objectName()));
}

void Form::focusFirst()
{
    for (QWidget *widget : std::as_const(built_.tabOrder)) {
        if (widget->isVisibleTo(this) && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void Form::reject()
{
    // Esc: the cancel button's click, or nothing when the window has none.
    QPushButton *cancel = built_.cancel;
    if (cancel && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
}

void Form::closeEvent(QCloseEvent *event)
{
    unloaded_ = true;
    // Owned windows go with their owner, not one event-loop turn later.
    for (Form *owned : findChildren<Form *>(Qt::FindDirectChildrenOnly))
        owned->close();
    // The owner takes the keyboard back, as in the classic toolkits; xfwm4
    // (4.18, 4.20) would give it to another window of the program.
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
    // Not QWidget::activateWindow: Qt (found on 6.4) counts an owned window
    // active while its owner is, and asks for nothing then, so About stayed
    // behind the main window on Wayland and on mutter 43.
    QWindow *handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() != handle)
        handle->requestActivate();
}

void Unload(Form *form)
{
    form->close();
}

} // namespace Toolkit
