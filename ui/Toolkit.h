#pragma once

// The thin layer between the window designs and Qt: twips, designs as data,
// Show/Unload, default and cancel buttons, key preview, and the few controls
// Qt has no exact match for.

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRgb>
#include <QStringView>

#include <span>

class QPushButton;

namespace Toolkit {

// 1440 twips make an inch and Qt lays out in 96-dpi device-independent
// pixels, so 15 twips are one pixel; Qt scales the whole window on HiDPI.
constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

// A point is 20 twips, so fonts scale exactly like the layout.
constexpr int fontPx(double points)
{
    return static_cast<int>(points * 20.0 / 15.0 + 0.5);
}

// The UI font every window uses. The designs' boxes are sized for a small
// 8-point sans serif; the desktop's font (often DejaVu Sans 9 pt) does not fit.
QFont uiFont();
// 32 x 32, 256 colours, with whole-factor copies for HiDPI.
QIcon appIcon();
QPixmap appPicture();
QPixmap splashLogo();

enum class Kind { CommandButton, TextBox, Label, PictureBox, Image, Frame, Line };

enum Setting : unsigned {
    None = 0,
    Default = 1u << 0,       // Enter clicks it
    Cancel = 1u << 1,        // Esc clicks it
    Hidden = 1u << 2,        // not visible when the window loads
    MultiLine = 1u << 3,     // a text box that wraps long lines
    KeepSelection = 1u << 4, // a text box that shows its selection without focus
    AutoSize = 1u << 5,      // grows to its text or picture
    BlackText = 1u << 6,
};

struct Font {
    QStringView family;
    double points = 0; // 0: the window's font
    bool bold = false;
};

struct Control {
    Kind kind;
    const char *name;
    // Twips. A line gives its end points instead: left, top to right, bottom.
    int left = 0, top = 0, width = 0, height = 0;
    QStringView caption = {};
    QStringView tooltip = {};
    int tabIndex = -1;
    unsigned settings = None;
    const char *container = nullptr; // the frame that holds it
    int index = -1;                  // its index in a control array
    QRgb colour = qRgb(0, 0, 0);     // of a line
    int lineWidth = 1;
    Font font = {};
    QStringView accessibleName = {}; // for controls with no text of their own
    QPixmap (*picture)() = nullptr;
};

enum class Border { FixedSingle, FixedDialog };
enum class StartUp { Default, Manual, CenterScreen };

struct Design {
    const char *name;
    QStringView caption;
    Border border;
    bool controlBox;
    bool icon;
    bool taskbar;
    bool keyPreview;
    StartUp startUp;
    int left, top; // twips, of the client area on the screen, with Manual
    int clientWidth, clientHeight;
    std::span<const Control> controls;
};

// A window built from its design. QDialog gives Enter to the default button,
// or to whichever button has the focus, as users of dialogs expect.
class Form : public QDialog
{
    Q_OBJECT

public:
    Form(const Design &design, QWidget *owner);

    bool isUnloaded() const { return unloaded_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_Click() {}
    virtual void Form_KeyPress(int &KeyAscii) { Q_UNUSED(KeyAscii) }

    template <class T>
    T *control(const char *name) const
    {
        T *found = findChild<T *>(QLatin1StringView(name));
        Q_ASSERT_X(found, name, "no such control in the design");
        return found;
    }

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    template <class F>
    friend F *Show(QWidget *owner);

    void focusFirst();

    QList<QWidget *> tabOrder_;
    QPushButton *cancel_ = nullptr;
    bool unloaded_ = false;
    bool pressed_ = false;
};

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
        created->focusFirst();
        form->show();
    } else {
        form->raise();
    }
    form->activateWindow();
    return form;
}

// Destroys the window and the windows it owns; the next Show starts afresh.
void Unload(Form *form);

// A multi-line text box that gives back exactly what was typed or pasted.
// QTextDocument turns CR, LF, CR LF and U+2029 alike into block breaks, so
// each break remembers the characters it came from.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    QString text() const;
    // Replaces the selection, as a paste does.
    void insert(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    QString text(int from, int to) const;
};

// A picture inside a border; with auto-size it takes the picture's size.
// It paints the picture itself: QLabel smooths it on HiDPI screens.
class PictureBox : public QFrame
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return picture_; }
    QSize sizeHint() const override;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
};

// A picture stretched to the control's box, pixel for pixel so pixel art
// stays sharp.
class Image : public QWidget
{
    Q_OBJECT

public:
    explicit Image(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap picture_;
};

// A bordered container that is clicked only on its own surface.
class Frame : public QFrame
{
    Q_OBJECT

public:
    explicit Frame(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};

class Line : public QWidget
{
    Q_OBJECT

public:
    Line(QPoint from, QPoint to, QColor colour, int width, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLine line_;
    QColor colour_;
    int width_;
};

} // namespace Toolkit
