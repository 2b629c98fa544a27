#include "platform/x11/X11Input.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>

namespace lyth::x11 {

// Bits can be combined: ShiftMask with Button1Mask gives ssShift and ssLeft. Bits not tested here,
// such as Caps Lock, are dropped.
TShiftState ShiftFromState(unsigned state) {
  TShiftState s;
  if (state & ShiftMask) s.Include(ssShift);
  if (state & ControlMask) s.Include(ssCtrl);
  if (state & Mod1Mask) s.Include(ssAlt);
  if (state & Button1Mask) s.Include(ssLeft);
  if (state & Button2Mask) s.Include(ssMiddle);
  if (state & Button3Mask) s.Include(ssRight);
  return s;
}

// Buttons 1..3 are left, middle and right; 4..7 are the wheels and other buttons are ignored.
bool MouseButton(unsigned button, TMouseButton& result, unsigned& mask) {
  switch (button) {
    case Button1:
      result = mbLeft;
      mask = Button1Mask;
      return true;
    case Button2:
      result = mbMiddle;
      mask = Button2Mask;
      return true;
    case Button3:
      result = mbRight;
      mask = Button3Mask;
      return true;
    default:
      // result and mask are left unset here, so callers must test the return value before using
      // either.
      return false;
  }
}

}  // namespace lyth::x11
