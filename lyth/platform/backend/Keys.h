/// @file
/// Virtual key codes: what the backends translate the keyboard into and key events carry.
#pragma once

#include "lyth/platform/base/Types.h"

namespace lyth {

/// Letters are their capitals ('A'...'Z'), digits their characters ('0'...'9').
constexpr Word VK_BACK = 0x08;     ///< Backspace
constexpr Word VK_TAB = 0x09;      ///< Tab
constexpr Word VK_RETURN = 0x0D;   ///< Enter
constexpr Word VK_SHIFT = 0x10;    ///< either Shift key
constexpr Word VK_CONTROL = 0x11;  ///< either Ctrl key
constexpr Word VK_MENU = 0x12;     ///< Alt
constexpr Word VK_ESCAPE = 0x1B;   ///< Escape
constexpr Word VK_SPACE = 0x20;    ///< the space bar
constexpr Word VK_PRIOR = 0x21;    ///< Page Up
constexpr Word VK_NEXT = 0x22;     ///< Page Down
constexpr Word VK_END = 0x23;      ///< End
constexpr Word VK_HOME = 0x24;     ///< Home
constexpr Word VK_LEFT = 0x25;     ///< left arrow
constexpr Word VK_UP = 0x26;       ///< up arrow
constexpr Word VK_RIGHT = 0x27;    ///< right arrow
constexpr Word VK_DOWN = 0x28;     ///< down arrow
constexpr Word VK_INSERT = 0x2D;   ///< Insert
constexpr Word VK_DELETE = 0x2E;   ///< Delete
constexpr Word VK_F1 = 0x70;       ///< VK_F1 + n - 1 for Fn, up to F12
constexpr Word VK_APPS = 0x5D;     ///< the context menu key

}  // namespace lyth
