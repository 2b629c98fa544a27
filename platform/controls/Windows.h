// The window calls of the platform: window style words, showing and placing windows, mouse
// capture and messages. A window is a TWinControl seen through its HWND.
#pragma once

#include <cstdint>

#include "platform/backend/Backend.h"
#include "platform/base/Types.h"
#include "platform/graphics/Gdi.h"

namespace lyth {

using LONG = std::int32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_STYLE = -16;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;

// Window class styles.
constexpr DWORD CS_SAVEBITS = 0x00000800;
constexpr DWORD CS_DROPSHADOW = 0x00020000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// System commands; the low four bits carry extra information (0xF012 is a move by the caption).
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_CLOSE = 0xF060;

// The frame that a window's style gives it around its client area: a window with a caption has
// a FrameCaptionHeight caption bar and a FrameBorderWidth border (platform/backend/Backend.h);
// every other window has none.
constexpr bool HasCaption(DWORD Style) {
  return (Style & WS_CAPTION) == WS_CAPTION;
}
// Left, Top, Right, Bottom widths of the frame.
TRect FrameInsets(DWORD Style);

// The window's style (GWL_STYLE) or extended style (GWL_EXSTYLE); 0 for no window.
LONG GetWindowLongA(HWND Window, int Index);
// Stores the new style and applies it at once (a cleared WS_CAPTION removes the decoration;
// the window keeps its outer rectangle, its client area grows). Returns the previous value.
LONG SetWindowLongA(HWND Window, int Index, LONG NewLong);
// Ends the mouse capture of the application.
bool ReleaseCapture();
// SW_HIDE hides the window at once; the SW_SHOW... values show it (SW_SHOWNA and
// SW_SHOWNOACTIVATE without activating it). Returns whether it was visible before.
bool ShowWindow(HWND Window, int CmdShow);
// Places a top-level window (X, Y, CX, CY: outer rectangle in screen pixels) unless SWP_NOMOVE /
// SWP_NOSIZE; HWND_TOPMOST raises it above all normal windows; SWP_SHOWWINDOW shows it,
// activated unless SWP_NOACTIVATE; SWP_HIDEWINDOW hides it.
bool SetWindowPos(HWND Window, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
bool IsWindowVisible(HWND Window);
// Delivers a message to the window at once (TControl::Perform).
LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

}  // namespace lyth
