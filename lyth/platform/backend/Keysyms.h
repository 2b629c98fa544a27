/// @file
/// Keysyms, the key symbols of the X protocol that X11 and xkbcommon (Wayland) both report, and
/// the virtual key each stands for.
#pragma once

#include <cstdint>

#include "lyth/platform/backend/Keys.h"

namespace lyth {

/// The keysyms the backends translate (the X protocol's values, as <X11/keysym.h> and
/// <xkbcommon/xkbcommon-keysyms.h> name them).
namespace keysym {
constexpr std::uint32_t a = 0x0061;             ///< the letter a
constexpr std::uint32_t z = 0x007a;             ///< the letter z
constexpr std::uint32_t A = 0x0041;             ///< the letter A
constexpr std::uint32_t Z = 0x005a;             ///< the letter Z
constexpr std::uint32_t Digit0 = 0x0030;        ///< the digit 0
constexpr std::uint32_t Digit9 = 0x0039;        ///< the digit 9
constexpr std::uint32_t F1 = 0xffbe;            ///< F1
constexpr std::uint32_t F12 = 0xffc9;           ///< F12
constexpr std::uint32_t BackSpace = 0xff08;     ///< Backspace
constexpr std::uint32_t Tab = 0xff09;           ///< Tab
constexpr std::uint32_t ISO_Left_Tab = 0xfe20;  ///< Tab with Shift
constexpr std::uint32_t Return = 0xff0d;        ///< Enter
constexpr std::uint32_t KP_Enter = 0xff8d;      ///< Enter of the keypad
constexpr std::uint32_t Shift_L = 0xffe1;       ///< left Shift
constexpr std::uint32_t Shift_R = 0xffe2;       ///< right Shift
constexpr std::uint32_t Control_L = 0xffe3;     ///< left Ctrl
constexpr std::uint32_t Control_R = 0xffe4;     ///< right Ctrl
constexpr std::uint32_t Alt_L = 0xffe9;         ///< left Alt
constexpr std::uint32_t Alt_R = 0xffea;         ///< right Alt
constexpr std::uint32_t Escape = 0xff1b;        ///< Escape
constexpr std::uint32_t space = 0x0020;         ///< the space bar
constexpr std::uint32_t Prior = 0xff55;         ///< Page Up
constexpr std::uint32_t Next = 0xff56;          ///< Page Down
constexpr std::uint32_t End = 0xff57;           ///< End
constexpr std::uint32_t Home = 0xff50;          ///< Home
constexpr std::uint32_t Left = 0xff51;          ///< left arrow
constexpr std::uint32_t Up = 0xff52;            ///< up arrow
constexpr std::uint32_t Right = 0xff53;         ///< right arrow
constexpr std::uint32_t Down = 0xff54;          ///< down arrow
constexpr std::uint32_t Insert = 0xff63;        ///< Insert
constexpr std::uint32_t Delete = 0xffff;        ///< Delete
constexpr std::uint32_t Menu = 0xff67;          ///< the context menu key
}  // namespace keysym

/// The virtual key of a keysym; 0 for a key the platform does not know.
constexpr Word VirtualKeyOfKeysym(std::uint32_t Keysym) {
  using namespace keysym;
  if (Keysym >= a && Keysym <= z) return Word('A' + (Keysym - a));
  if (Keysym >= A && Keysym <= Z) return Word('A' + (Keysym - A));
  if (Keysym >= Digit0 && Keysym <= Digit9) return Word('0' + (Keysym - Digit0));
  if (Keysym >= F1 && Keysym <= F12) return Word(VK_F1 + (Keysym - F1));
  switch (Keysym) {
    case BackSpace:
      return VK_BACK;
    case Tab:
    case ISO_Left_Tab:  // Shift+Tab
      return VK_TAB;
    case Return:
    case KP_Enter:
      return VK_RETURN;
    case Shift_L:
    case Shift_R:
      return VK_SHIFT;
    case Control_L:
    case Control_R:
      return VK_CONTROL;
    case Alt_L:
    case Alt_R:
      return VK_MENU;
    case Escape:
      return VK_ESCAPE;
    case space:
      return VK_SPACE;
    case Prior:
      return VK_PRIOR;
    case Next:
      return VK_NEXT;
    case End:
      return VK_END;
    case Home:
      return VK_HOME;
    case Left:
      return VK_LEFT;
    case Up:
      return VK_UP;
    case Right:
      return VK_RIGHT;
    case Down:
      return VK_DOWN;
    case Insert:
      return VK_INSERT;
    case Delete:
      return VK_DELETE;
    case Menu:
      return VK_APPS;
    default:
      return 0;
  }
}

}  // namespace lyth
