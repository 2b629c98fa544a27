/// @file
/// The bridge to AT-SPI2, the accessibility bus of Linux desktops that Orca and every Linux
/// assistive tool read: the program's accessible tree (lyth/platform/framework/Accessible.h) as
/// D-Bus objects on that bus, through GDBus (GIO).
///
/// The bridge is a module loaded at run time, liblyth-atspi.so, so that a program without an
/// accessibility bus loads neither it nor GLib (lyth/platform/desktop/AtSpiModule.h loads it). It
/// links nothing of the pack: it sees the program's tree only through the TAccessibleSource it
/// is handed, and its classes' code is its own or inline in the framework's header.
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

#include "lyth/platform/framework/Accessible.h"

/// The module's one entry point (what dlsym looks up; the number is that of the interface, which
/// changes whenever TAccessibleSource or TAccessibilityBridge does). Takes Tree, the program's
/// tree (owned: deleted with the bridge, or at once when there is none); returns the bridge
/// (owned by the caller, deleted through its virtual destructor while the module is loaded), or
/// nullptr when the environment names neither an accessibility bus (AT_SPI_BUS_ADDRESS) nor a
/// session bus (DBUS_SESSION_BUS_ADDRESS).
extern "C" __attribute__((visibility("default"))) lyth::TAccessibilityBridge* lyth_atspi_bridge_1(
    lyth::TAccessibleSource* Tree);
