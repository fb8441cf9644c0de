#pragma once

// Helpers shared by the window suites: finding what the user would see.

#include "Form.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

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
