// The desktop's settings as an X11 desktop publishes them: the XSETTINGS manager's
// Net/DoubleClickTime and Net/DoubleClickDistance, and the Xft.dpi resource.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>

namespace lyth::x11 {

struct TDesktopSettings {
  int DoubleClickTime = 500;    // ms
  int DoubleClickDistance = 4;  // pixels either way
  int PixelsPerInch = 96;
};

// The Xft.dpi resource (of the resources that came with the connection: no round trip), else 96.
int ReadPixelsPerInch(Display* display);
// Reads the XSETTINGS manager's double-click time and distance into Settings (round trips to
// the server); what the manager does not say, or without a manager, keeps its value.
void ReadDoubleClickSettings(Display* display, int screen, TDesktopSettings& Settings);

// The integer setting Name of an _XSETTINGS_SETTINGS property's bytes; false when the data holds
// none (or is malformed).
bool FindXSetting(const std::vector<std::uint8_t>& Data, std::string_view Name, int& Value);

}  // namespace lyth::x11
