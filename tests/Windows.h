#pragma once

// Helpers shared by the window suites: finding what the user would see.

#include "Form.h"
#include "Image.h"
#include "TextFit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

// Windows that are loaded, i.e. shown and not yet unloaded.
inline QList<Toolkit::Form *> loadedForms()
{
    QList<Toolkit::Form *> forms;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Toolkit::Form *>(window); form && !form->isUnloaded())
            forms << form;
    return forms;
}

using Toolkit::loaded;

// Counted independently of Toolkit::loaded, to catch a second instance.
template <class F>
int loadedCount()
{
    int count = 0;
    for (Toolkit::Form *form : loadedForms())
        count += qobject_cast<F *>(form) != nullptr;
    return count;
}

// Unloaded: closed at once, even if not yet destroyed.
inline bool unloaded(const Toolkit::Form *form)
{
    return !form || form->isUnloaded();
}

inline QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QLatin1StringView(name));
}

// A click as the user makes it: through the window at that point, so Qt
// hit-tests it, finds whatever is on top there and applies modality.
inline void clickAt(QWidget *window, QPoint at, bool twice = false)
{
    if (twice)
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// The middle of a control, or a point in it, clicked through its window.
inline void clickOn(QWidget *control, bool twice = false, QPoint at = {-1, -1})
{
    QWidget *window = control->window();
    const QPoint local = at.x() < 0 ? control->rect().center() : at;
    clickAt(window, control->mapTo(window, local), twice);
}

// The user's road to About and its egg, each step through the windows.
template <class About, class Main>
About *openAbout(Main *main)
{
    clickOn(main->template findChild<QPushButton *>(QStringLiteral("Command2")));
    About *about = Toolkit::loaded<About>();
    if (about && !QTest::qWaitForWindowActive(about))
        return nullptr;
    return about;
}

inline void findEgg(QWidget *about)
{
    clickOn(about->findChild<QWidget *>(QStringLiteral("picIcon")), true);
}

template <class Splash>
Splash *unlock(QWidget *about)
{
    clickOn(button(about, "Command1"));
    Splash *splash = Toolkit::loaded<Splash>();
    if (splash && !QTest::qWaitForWindowActive(splash))
        return nullptr;
    return splash;
}

// The desktop's general font at a size, as qt6ct or KDE set it, or GNOME's
// Large Text through its GTK font, for one test; handed back as it ends.
// The design is drawn for the 9 to 11 points desktops ship with; larger
// text scales all of it by points / 11. 0: the desktop's own.
class DesktopTextSize
{
public:
    explicit DesktopTextSize(double points)
        : saved_(QApplication::font())
    {
        if (points <= 0)
            return;
        QFont font = saved_;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        scale_ = points > 11 ? points / 11 : 1;
    }
    ~DesktopTextSize() { QApplication::setFont(saved_); }
    DesktopTextSize(const DesktopTextSize &) = delete;
    DesktopTextSize &operator=(const DesktopTextSize &) = delete;

    double scale() const { return scale_; }
    int px(int twips) const { return int(std::lround(twips * scale_ / 15.0)); }

    static void rows()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("as designed") << 0.0;
        QTest::newRow("text at 16 pt") << 16.0;
        QTest::newRow("text at 20 pt") << 20.0;
    }

private:
    QFont saved_;
    double scale_ = 1;
};

// A window's controls where the design puts them, in twips, converted
// here on its own (15 twips to a pixel at 96 dpi, times the text size's
// factor) rather than by the program's conversion. Auto-sized controls
// keep their designed corner and take the size of what they show.
struct Placed {
    const char *name;
    QRect twips;
    bool autoSize = false;
};

// What the user would see wrong: a control away from its designed place,
// sticking out of its window or frame, hiding a button or box under
// another, or text cut off.
inline QStringList layoutProblems(QWidget *window, const QList<Placed> &design, double scale = 1)
{
    QStringList problems;
    // Buttons, boxes, pictures and frames; labels, lines and images are
    // drawn behind them by design, and may lie under them.
    QList<QWidget *> windowed;
    for (const Placed &placed : design) {
        auto *control = window->findChild<QWidget *>(QLatin1StringView(placed.name));
        if (!control) {
            problems << QStringLiteral("%1 missing").arg(QLatin1StringView(placed.name));
            continue;
        }
        const auto pixels = [scale](int twips) { return int(std::lround(twips * scale / 15.0)); };
        const QRect px(pixels(placed.twips.x()), pixels(placed.twips.y()), pixels(placed.twips.width()),
                       pixels(placed.twips.height()));
        const QRect is = control->geometry();
        const QRect expected = placed.autoSize ? QRect(px.topLeft(), control->sizeHint()) : px;
        if (is != expected)
            problems << QStringLiteral("%1 at %2,%3 %4x%5, designed at %6,%7 %8x%9")
                            .arg(QLatin1StringView(placed.name))
                            .arg(is.x()).arg(is.y()).arg(is.width()).arg(is.height())
                            .arg(expected.x()).arg(expected.y())
                            .arg(expected.width()).arg(expected.height());
        if (!control->parentWidget()->rect().contains(is))
            problems << QStringLiteral("%1 sticks out of %2")
                            .arg(QLatin1StringView(placed.name), control->parentWidget()->objectName());
        if (!qobject_cast<QLabel *>(control) && !qobject_cast<Toolkit::Image *>(control))
            windowed << control;
    }
    for (qsizetype i = 0; i < windowed.size(); ++i)
        for (qsizetype j = i + 1; j < windowed.size(); ++j)
            if (windowed[i]->parentWidget() == windowed[j]->parentWidget()
                && windowed[i]->geometry().intersects(windowed[j]->geometry()))
                problems << QStringLiteral("%1 overlaps %2")
                                .arg(windowed[i]->objectName(), windowed[j]->objectName());
    problems << textOverflows(window);
    return problems;
}
