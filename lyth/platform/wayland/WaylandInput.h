// Input of the compositor's seat in the platform's terms: buttons, key symbols, cursor names.
#pragma once

#include <cstdint>

#include "lyth/platform/backend/Backend.h"

namespace lyth::wayland {

// The evdev button code of wl_pointer.button: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE; false for others.
bool MouseButton(std::uint32_t code, TMouseButton& result);

// The virtual key code (lyth/platform/backend/Keys.h) of an xkbcommon key symbol; 0 for one without.
Word VirtualKey(std::uint32_t keysym);

// The cursor theme's name for a cursor shape (the names of the X cursor font, which every theme
// and wayland-cursor's own fallback carry); nullptr for crNone, the arrow for crDefault.
const char* CursorName(TCursor cursor);

}  // namespace lyth::wayland
