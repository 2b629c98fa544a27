#include "lyth/platform/wayland/WaylandInput.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace lyth::wayland {

bool MouseButton(std::uint32_t code, TMouseButton& result) {
  switch (code) {
    case BTN_LEFT:
      result = mbLeft;
      return true;
    case BTN_RIGHT:
      result = mbRight;
      return true;
    case BTN_MIDDLE:
      result = mbMiddle;
      return true;
    default:
      return false;
  }
}

Word VirtualKey(std::uint32_t keysym) {
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return Word('A' + (keysym - XKB_KEY_a));
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return Word('A' + (keysym - XKB_KEY_A));
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return Word('0' + (keysym - XKB_KEY_0));
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) return Word(VK_F1 + (keysym - XKB_KEY_F1));
  switch (keysym) {
    case XKB_KEY_BackSpace:
      return VK_BACK;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:  // Shift+Tab
      return VK_TAB;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return VK_RETURN;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
      return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
      return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
      return VK_MENU;
    case XKB_KEY_Escape:
      return VK_ESCAPE;
    case XKB_KEY_space:
      return VK_SPACE;
    case XKB_KEY_Prior:
      return VK_PRIOR;
    case XKB_KEY_Next:
      return VK_NEXT;
    case XKB_KEY_End:
      return VK_END;
    case XKB_KEY_Home:
      return VK_HOME;
    case XKB_KEY_Left:
      return VK_LEFT;
    case XKB_KEY_Up:
      return VK_UP;
    case XKB_KEY_Right:
      return VK_RIGHT;
    case XKB_KEY_Down:
      return VK_DOWN;
    case XKB_KEY_Insert:
      return VK_INSERT;
    case XKB_KEY_Delete:
      return VK_DELETE;
    case XKB_KEY_Menu:
      return VK_APPS;
    default:
      return 0;
  }
}

const char* CursorName(TCursor cursor) {
  switch (cursor) {
    case crNone:
      return nullptr;
    case crCross:
      return "crosshair";
    case crIBeam:
      return "xterm";
    case crSize:
    case crSizeAll:
      return "fleur";
    case crSizeNESW:
    case crSizeNWSE:
      return "sizing";
    case crSizeNS:
    case crVSplit:
      return "sb_v_double_arrow";
    case crSizeWE:
    case crHSplit:
      return "sb_h_double_arrow";
    case crUpArrow:
      return "center_ptr";
    case crHourGlass:
    case crSQLWait:
    case crAppStart:
      return "watch";
    case crDrag:
    case crMultiDrag:
      return "dotbox";
    case crNoDrop:
    case crNo:
      return "circle";
    case crHelp:
      return "question_arrow";
    case crHandPoint:
      return "hand2";
    default:
      return "left_ptr";
  }
}

}  // namespace lyth::wayland
