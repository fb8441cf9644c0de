#pragma once

// Windows built from their designs, and their Show/Unload lifecycle.

#include "Build.h"

#include <QIcon>

#include <QApplication>
#include <QDialog>

namespace Toolkit {

// A window built from its design. QDialog gives Enter to the default button,
// or to whichever button has the focus, as users of dialogs expect.
class Form : public QDialog
{
    Q_OBJECT

public:
    Form(const Design &design, QWidget *owner);

    bool isUnloaded() const { return unloaded_; }
    // An ordinary window of the desktop's, with a taskbar entry; else a dialog.
    bool hasTaskbarEntry() const { return taskbar_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Click() {}
    virtual void Form_KeyPress(int &KeyAscii) { Q_UNUSED(KeyAscii) }

    // A control of the design. A name the design lacks is a programming
    // error that would crash later in a handler, so it stops here, in
    // release builds too.
    template <class T>
    T *control(const char *name) const
    {
        T *found = findChild<T *>(QLatin1StringView(name));
        if (!found)
            missingControl(name);
        return found;
    }

    void reject() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    template <class F>
    friend F *Show(QWidget *owner);

    [[noreturn]] void missingControl(const char *name) const;
    void focusFirst();
    void applyBlackText();
    void fitPixels();

    Built built_;
    bool unloaded_ = false;
    bool taskbar_ = false;
    bool pressed_ = false;
    QSize designed_;
};

// Asks the window system to give the window the keyboard, with the user's
// last key or click as the reason, which Wayland and mutter require.
void activate(QWidget *window);

// The window of kind F while it is loaded, else nullptr. An unloaded window
// may outlive its close by one event-loop turn; it no longer counts.
template <class F>
F *loaded()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<F *>(window); form && !form->isUnloaded())
            return form;
    return nullptr;
}

// Loads the window when it is not loaded (running Form_Load), then shows it
// modeless, in front of its owner. A loaded window is only brought forward.
template <class F>
F *Show(QWidget *owner)
{
    F *form = loaded<F>();
    if (!form) {
        form = new F(owner);
        Form *created = form; // Form_Load is protected in F; reach it as a Form
        created->Form_Load();
        form->show();
        // Focus once shown, as a user's window gets it: a text box focused
        // before its window exists crashes Qt on a Wayland seatless compositor.
        created->focusFirst();
    } else {
        // In front means on screen too: a minimised window comes back.
        if (form->isMinimized())
            form->showNormal();
        form->raise();
    }
    activate(form);
    return form;
}

// Destroys the window and the windows it owns; the next Show starts afresh.
void Unload(Form *form);

} // namespace Toolkit
