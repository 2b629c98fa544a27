/// @file
/// The bridge to AT-SPI2, the accessibility bus of Linux desktops that Orca and every Linux
/// assistive tool read: the program's accessible tree (lyth/platform/framework/Accessible.h) as
/// D-Bus objects on that bus, through GDBus (GIO).
///
/// The bridge registers the program with the bus's registry when an accessibility bus runs. It
/// finds the bus at AT_SPI_BUS_ADDRESS, else through the session bus's org.a11y.Bus (asked
/// without starting it); without either address no bridge is made. The look starts after the
/// loop's first round, which paints the first frame, and runs asynchronously on the bridge's own
/// GLib context, which Dispatch runs: nothing waits for the bus, and without an accessibility bus
/// the bridge then does nothing.
///
/// Each object offers org.a11y.atspi.Accessible (name, description, parent, children, role,
/// states), Component (extents, the object at a point, focus) and, where it has actions, Action;
/// the root also Application. Changes go out as the bus's events: object:children-changed,
/// object:property-change:accessible-name and -description, object:state-changed and focus.
#pragma once

#include <memory>
#include <string>

#include "lyth/platform/framework/Accessible.h"

namespace lyth {

/// The bridge for the program named Name (what the desktop lists), or nullptr when the
/// environment names neither an accessibility bus nor a session bus.
std::unique_ptr<TAccessibilityBridge> CreateAtSpiBridge(const std::string& Name);

/// True when this build has the AT-SPI bridge.
bool HasAtSpiBridge();

}  // namespace lyth
