/*
 * Maps what X reports about the pointer and keyboard, and the cursors the program asks for, from
 * one side's numbers to the other's. The functions keep no state and make no server requests, so
 * they may be called in any order. Key symbols go through a table shared with other platform code,
 * and compile-time checks tie that table's constants to Xlib's own.
 */
#include "lyth/platform/x11/X11Input.h"
#include "lyth/platform/backend/Keysyms.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace lyth::x11 {

// X fills the state field with what held just before the event: a press does not yet show its own
// button, while a release still does.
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
  // On false, result and mask keep their old values, so a wheel release leaves a caller's mask as
  // it was.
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
      return false;
  }
}

// The shared table's keysyms are the ones these headers name.
static_assert(keysym::a == XK_a);
// Letters, digits and function keys are checked at the ends of their ranges only; a mismatch stops
// the build.
static_assert(keysym::z == XK_z);
static_assert(keysym::A == XK_A);
static_assert(keysym::Z == XK_Z);
static_assert(keysym::Digit0 == XK_0);
static_assert(keysym::Digit9 == XK_9);
static_assert(keysym::F1 == XK_F1);
static_assert(keysym::F12 == XK_F12);
static_assert(keysym::BackSpace == XK_BackSpace);
static_assert(keysym::Tab == XK_Tab);
static_assert(keysym::ISO_Left_Tab == XK_ISO_Left_Tab);
static_assert(keysym::Return == XK_Return);
static_assert(keysym::KP_Enter == XK_KP_Enter);
static_assert(keysym::Shift_L == XK_Shift_L);
static_assert(keysym::Shift_R == XK_Shift_R);
static_assert(keysym::Control_L == XK_Control_L);
static_assert(keysym::Control_R == XK_Control_R);
static_assert(keysym::Alt_L == XK_Alt_L);
static_assert(keysym::Alt_R == XK_Alt_R);
static_assert(keysym::Escape == XK_Escape);
static_assert(keysym::space == XK_space);
static_assert(keysym::Prior == XK_Prior);
static_assert(keysym::Next == XK_Next);
static_assert(keysym::End == XK_End);
static_assert(keysym::Home == XK_Home);
static_assert(keysym::Left == XK_Left);
static_assert(keysym::Up == XK_Up);
static_assert(keysym::Right == XK_Right);
static_assert(keysym::Down == XK_Down);
static_assert(keysym::Insert == XK_Insert);
static_assert(keysym::Delete == XK_Delete);
static_assert(keysym::Menu == XK_Menu);

Word VirtualKey(unsigned long keysym) {
  // KeySym is an unsigned long, but X key symbols fit in 32 bits, so the cast loses nothing.
  return VirtualKeyOfKeysym(std::uint32_t(keysym));
}

int FontCursorShape(TCursor cursor) {
  switch (cursor) {
    case crNone:
      // Negative results cannot clash with a shape, as the XC_ values start at 0; test for them
      // before creating a font cursor.
      return -2;
    case crArrow:
      return XC_left_ptr;
    case crCross:
      return XC_crosshair;
    case crIBeam:
      return XC_xterm;
    case crSize:
    case crSizeAll:
      return XC_fleur;
    case crSizeNESW:
    case crSizeNWSE:
      // One shape serves both diagonals.
      return XC_sizing;
    case crSizeNS:
    case crVSplit:
      return XC_sb_v_double_arrow;
    case crSizeWE:
    case crHSplit:
      return XC_sb_h_double_arrow;
    case crUpArrow:
      return XC_center_ptr;
    case crHourGlass:
    case crSQLWait:
    case crAppStart:
      return XC_watch;
    case crDrag:
    case crMultiDrag:
      return XC_dotbox;
    case crNoDrop:
    case crNo:
      return XC_circle;
    case crHelp:
      return XC_question_arrow;
    case crHandPoint:
      return XC_hand2;
    // Takes crDefault and every cursor without a case above.
    default:
      return -1;
  }
}

}  // namespace lyth::x11
