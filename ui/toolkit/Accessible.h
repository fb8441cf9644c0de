#pragma once

// How screen readers see the toolkit's own controls: pictures as images
// with their names, and a picture that reacts to a double-click with that
// reaction as its one action.

class QAccessibleInterface;
class QObject;
class QString;

namespace Toolkit {

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object);

} // namespace Toolkit
