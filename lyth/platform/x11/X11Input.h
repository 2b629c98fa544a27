// Pointer input of the X server in the platform's terms: modifier and button state, buttons.
#pragma once

#include "lyth/platform/backend/Backend.h"

namespace lyth::x11 {

// The modifiers and buttons of an X event's state field.
TShiftState ShiftFromState(unsigned state);

// Buttons 1..3 are left, middle and right; 4..7 are the wheels and other buttons are ignored.
// On true, mask is the button's state bit.
bool MouseButton(unsigned button, TMouseButton& result, unsigned& mask);

// The virtual key code (lyth/platform/backend/Keys.h) of an X key symbol; 0 for one without.
Word VirtualKey(unsigned long keysym);

// The X cursor font shape (XC_...) that shows a cursor; -1 for crDefault (the parent window's,
// the arrow at the root) and -2 for crNone (an empty cursor).
int FontCursorShape(TCursor cursor);

}  // namespace lyth::x11
