#pragma once

// How screen readers see the toolkit's own controls: pictures as images
// with their names, and a picture that reacts to a double-click with that
// reaction as its one action; tooltips, and messages that have no control
// of their own.

class QAccessibleInterface;
class QObject;
class QString;

namespace Toolkit {

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object);

// Tells screen readers that the tooltip on screen, if any, has just been
// shown.
void toolTipShown();

// From then on, hover tooltips and controls shown while their window is
// open reach screen readers as they appear, and text removed from a
// multi-line box as the text it was.
void watchForScreenReaders();

// Asks screen readers to speak message, on behalf of object, where the
// toolkit can (Qt 6.8 and later).
void announce(QObject *object, const QString &message);

} // namespace Toolkit
