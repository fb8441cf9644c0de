#pragma once

// Looks at a Wayland compositor over its wire, within a deadline.

#include "Probes.h"

namespace Startup {

// Whether the compositor at that socket answers a round trip.
Probe askWayland(const QByteArray &socketPath, Deadline deadline);

// The largest scale of its outputs, 1.5 say; 1 where anything is amiss.
double askWaylandScale(const QByteArray &socketPath, Deadline deadline);

} // namespace Startup
