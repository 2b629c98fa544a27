#include "lyth/platform/x11/X11Input.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace lyth::x11 {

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
      return false;
  }
}

Word VirtualKey(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return Word('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return Word('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return Word('0' + (keysym - XK_0));
  if (keysym >= XK_F1 && keysym <= XK_F12) return Word(VK_F1 + (keysym - XK_F1));
  switch (keysym) {
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:  // Shift+Tab
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
      return VK_MENU;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_space:
      return VK_SPACE;
    case XK_Prior:
      return VK_PRIOR;
    case XK_Next:
      return VK_NEXT;
    case XK_End:
      return VK_END;
    case XK_Home:
      return VK_HOME;
    case XK_Left:
      return VK_LEFT;
    case XK_Up:
      return VK_UP;
    case XK_Right:
      return VK_RIGHT;
    case XK_Down:
      return VK_DOWN;
    case XK_Insert:
      return VK_INSERT;
    case XK_Delete:
      return VK_DELETE;
    case XK_Menu:
      return VK_APPS;
    default:
      return 0;
  }
}

int FontCursorShape(TCursor cursor) {
  switch (cursor) {
    case crNone:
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
    default:
      return -1;
  }
}

}  // namespace lyth::x11
