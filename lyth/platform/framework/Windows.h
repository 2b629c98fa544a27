/// @file
/// The window calls of the platform: window style words, showing and placing windows, mouse
/// capture and messages. A window is a TWinControl seen through its HWND.
#pragma once

#include <cstdint>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

// The style words and flags below keep the platform's values; those no call here acts on are
// stored and read back.

using LONG = std::int32_t;      ///< a signed 32-bit value (a style word)
using UINT = std::uint32_t;     ///< an unsigned 32-bit value (a message number, flags)
using WPARAM = std::uintptr_t;  ///< a message's first parameter
using LPARAM = std::intptr_t;   ///< a message's second parameter
using LRESULT = std::intptr_t;  ///< a message's result

constexpr int GWL_EXSTYLE = -20;  ///< GetWindowLongA / SetWindowLongA: the extended style
constexpr int GWL_STYLE = -16;    ///< GetWindowLongA / SetWindowLongA: the style

constexpr DWORD WS_OVERLAPPED = 0x00000000;    ///< a top-level window (no other bit)
constexpr DWORD WS_POPUP = 0x80000000;         ///< a popup: hint and menu windows, no decoration
constexpr DWORD WS_CHILD = 0x40000000;         ///< a window inside a parent window
constexpr DWORD WS_MINIMIZE = 0x20000000;      ///< minimised (stored only)
constexpr DWORD WS_VISIBLE = 0x10000000;       ///< shown
constexpr DWORD WS_DISABLED = 0x08000000;      ///< disabled (stored only)
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;  ///< clipped by its siblings (stored only)
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;  ///< clipped by its children (stored only)
constexpr DWORD WS_MAXIMIZE = 0x01000000;      ///< maximised (stored only)
constexpr DWORD WS_BORDER = 0x00800000;        ///< a one-pixel border line
constexpr DWORD WS_DLGFRAME = 0x00400000;      ///< a dialog frame; with WS_BORDER, a caption
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;  ///< a caption bar and frame (both bits)
constexpr DWORD WS_VSCROLL = 0x00200000;               ///< a vertical scroll bar (stored only)
constexpr DWORD WS_HSCROLL = 0x00100000;               ///< a horizontal scroll bar (stored only)
constexpr DWORD WS_SYSMENU = 0x00080000;      ///< the window menu and close box (stored only)
constexpr DWORD WS_THICKFRAME = 0x00040000;   ///< a sizing frame (stored only)
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  ///< a minimise box (stored only)
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  ///< a maximise box (stored only)
/// The usual style of a main window: caption, window menu, sizing frame, minimise and maximise
/// boxes.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;  ///< a dialog's double frame (stored only)
constexpr DWORD WS_EX_TOPMOST = 0x00000008;        ///< kept above the other windows
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;     ///< a tool window: not in the task bar
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;     ///< a raised edge (stored only)

/// Window class styles.
/// The screen beneath is saved while the window shows (hints, menus).
constexpr DWORD CS_SAVEBITS = 0x00000800;
constexpr DWORD CS_DROPSHADOW = 0x00020000;  ///< a drop shadow (stored only)

constexpr int SW_HIDE = 0;            ///< ShowWindow: hide
constexpr int SW_SHOWNORMAL = 1;      ///< ShowWindow: show activated
constexpr int SW_SHOWNOACTIVATE = 4;  ///< ShowWindow: show without activating
constexpr int SW_SHOW = 5;            ///< ShowWindow: show activated
constexpr int SW_SHOWNA = 8;          ///< ShowWindow: show without activating

/// SetWindowPos: above the normal windows (the place is kept).
inline const HWND HWND_TOP = nullptr;
/// SetWindowPos: below the others (the place is kept).
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t(1));
/// SetWindowPos: above all normal windows, from now on.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t(-1));
/// SetWindowPos: no longer above all normal windows.
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t(-2));

constexpr UINT SWP_NOSIZE = 0x0001;      ///< SetWindowPos: keep the size
constexpr UINT SWP_NOMOVE = 0x0002;      ///< SetWindowPos: keep the place
constexpr UINT SWP_NOZORDER = 0x0004;    ///< SetWindowPos: keep the stacking order
constexpr UINT SWP_NOACTIVATE = 0x0010;  ///< SetWindowPos: do not activate
constexpr UINT SWP_SHOWWINDOW = 0x0040;  ///< SetWindowPos: show
constexpr UINT SWP_HIDEWINDOW = 0x0080;  ///< SetWindowPos: hide

constexpr UINT WM_CLOSE = 0x0010;       ///< asks the window to close
constexpr UINT WM_SYSCOMMAND = 0x0112;  ///< a system command (SC_...) in WParam
/// System commands; the low four bits carry extra information (0xF012 is a move by the caption).
constexpr WPARAM SC_MOVE = 0xF010;   ///< moves the window with the mouse
constexpr WPARAM SC_CLOSE = 0xF060;  ///< closes the window

/// The frame that a window's style gives it around its client area: a window with a caption has
/// a FrameCaptionHeight caption bar and a FrameBorderWidth border
/// (lyth/platform/backend/Backend.h); every other window has none.
constexpr bool HasCaption(DWORD Style) {
  return (Style & WS_CAPTION) == WS_CAPTION;
}
/// Left, Top, Right, Bottom widths of the frame.
TRect FrameInsets(DWORD Style);

/// The window's style (GWL_STYLE) or extended style (GWL_EXSTYLE); 0 for no window.
LONG GetWindowLongA(HWND Window, int Index);
/// Stores the new style and applies it at once (a cleared WS_CAPTION removes the decoration;
/// the window keeps its outer rectangle, its client area grows). Returns the previous value.
LONG SetWindowLongA(HWND Window, int Index, LONG NewLong);
/// Ends the mouse capture of the application.
bool ReleaseCapture();
/// SW_HIDE hides the window at once; the SW_SHOW... values show it (SW_SHOWNA and
/// SW_SHOWNOACTIVATE without activating it). Returns whether it was visible before.
bool ShowWindow(HWND Window, int CmdShow);
/// Places a top-level window (X, Y, CX, CY: outer rectangle in screen pixels) unless SWP_NOMOVE /
/// SWP_NOSIZE; HWND_TOPMOST raises it above all normal windows; SWP_SHOWWINDOW shows it,
/// activated unless SWP_NOACTIVATE; SWP_HIDEWINDOW hides it.
bool SetWindowPos(HWND Window, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
/// True when the window is shown (false for no window).
bool IsWindowVisible(HWND Window);
/// Delivers a message to the window at once (TControl::Perform).
LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

}  // namespace lyth
