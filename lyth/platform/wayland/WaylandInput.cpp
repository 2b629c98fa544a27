/*
 * Translates what the seat reports, evdev button codes and XKB key symbols, into the platform's
 * buttons and virtual keys, and cursor shapes into theme names. The functions keep no state, and
 * compile-time checks tie the shared keysym table to xkbcommon's values.
 */
#include "lyth/platform/wayland/WaylandInput.h"
#include "lyth/platform/backend/Keysyms.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace lyth::wayland {

// For a code that is not listed, such as a side button, result keeps its old value, so read it
// only after true.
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

// The shared table's keysyms are the ones these headers name.
static_assert(keysym::a == XKB_KEY_a);
// Letters, digits and function keys are checked at both ends of their runs only. XKB numbers each
// run without gaps: a + 25 is z, F1 + 11 is F12.
static_assert(keysym::z == XKB_KEY_z);
static_assert(keysym::A == XKB_KEY_A);
static_assert(keysym::Z == XKB_KEY_Z);
static_assert(keysym::Digit0 == XKB_KEY_0);
static_assert(keysym::Digit9 == XKB_KEY_9);
static_assert(keysym::F1 == XKB_KEY_F1);
static_assert(keysym::F12 == XKB_KEY_F12);
static_assert(keysym::BackSpace == XKB_KEY_BackSpace);
static_assert(keysym::Tab == XKB_KEY_Tab);
// Common layouts send this symbol for Shift+Tab in place of Tab.
static_assert(keysym::ISO_Left_Tab == XKB_KEY_ISO_Left_Tab);
static_assert(keysym::Return == XKB_KEY_Return);
static_assert(keysym::KP_Enter == XKB_KEY_KP_Enter);
static_assert(keysym::Shift_L == XKB_KEY_Shift_L);
static_assert(keysym::Shift_R == XKB_KEY_Shift_R);
static_assert(keysym::Control_L == XKB_KEY_Control_L);
static_assert(keysym::Control_R == XKB_KEY_Control_R);
static_assert(keysym::Alt_L == XKB_KEY_Alt_L);
static_assert(keysym::Alt_R == XKB_KEY_Alt_R);
static_assert(keysym::Escape == XKB_KEY_Escape);
static_assert(keysym::space == XKB_KEY_space);
static_assert(keysym::Prior == XKB_KEY_Prior);
static_assert(keysym::Next == XKB_KEY_Next);
static_assert(keysym::End == XKB_KEY_End);
static_assert(keysym::Home == XKB_KEY_Home);
static_assert(keysym::Left == XKB_KEY_Left);
static_assert(keysym::Up == XKB_KEY_Up);
static_assert(keysym::Right == XKB_KEY_Right);
static_assert(keysym::Down == XKB_KEY_Down);
static_assert(keysym::Insert == XKB_KEY_Insert);
static_assert(keysym::Delete == XKB_KEY_Delete);
static_assert(keysym::Menu == XKB_KEY_Menu);

Word VirtualKey(std::uint32_t keysym) {
  // The symbol passes unconverted, which is right only while the assertions above hold.
  return VirtualKeyOfKeysym(std::uint32_t(keysym));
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
    // The X cursor font has no two-headed diagonal arrow, so both diagonals share one shape.
    case crSizeNESW:
    case crSizeNWSE:
      return "sizing";
    case crSizeNS:
    // Splitters go by the direction they are dragged: crVSplit up and down, crHSplit sideways.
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
    // Also catches shapes without a case of their own, so nullptr means crNone alone.
    default:
      return "left_ptr";
  }
}

}  // namespace lyth::wayland
