/// @file
/// The window-system backend: what the control framework needs of a real or virtual screen.
/// Nothing above the platform knows which backend runs.
///
/// What the interface assumes of a window system (X11 and the headless screen give all of it; a
/// window system that does not, such as Wayland, says so through TBackend::PlacesWindows,
/// ReadsScreen, GrabsPointer and ComposesTranslucency, and its backend does what is said there):
/// - Global screen coordinates. Windows are placed, moved and measured in one coordinate space of
///   the whole screen (TNativeWindow::SetBounds, Bounds, TBackend::CursorPos), and the program
///   decides where its windows go: a form at its Left and Top, a hint balloon or a menu beside
///   the pointer. A system that places windows itself would need placement relative to a parent
///   window instead.
/// - A screen that can be read back. TBackend::Screen reads what a user sees (TScreenDevice::Read);
///   hint balloons blend over the pixels beneath them. A system that keeps other programs' pixels
///   from a program would need the backend to compose the program's own windows instead.
/// - A modal move loop. TNativeWindow::RunMoveLoop returns only when the user has released the
///   button that drags the window. A system that moves windows asynchronously would need a move
///   that starts and reports its end as an event.
/// - Frame sizes known to the program. A decorated window's frame is FrameBorderWidth on each side
///   and FrameCaptionHeight above its client area, and the client area is where the program puts
///   it. A system whose frames are drawn by the program itself, or are of a size it does not
///   tell, would need the frame asked of the backend.
/// - Besides: one screen of one resolution (PixelsPerInch), popups that never take the focus,
///   pointer capture, and a connection DispatchEvents can wait on with a timeout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lyth/platform/backend/Cursors.h"
#include "lyth/platform/backend/Keys.h"
#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

class TIcon;

/// A mouse button.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
/// A modifier key or mouse button held down during an input event; ssDouble marks the second
/// press of a double click.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
/// The modifier keys and buttons held down during an input event.
using TShiftState = TSet<TShiftStateItem>;

/// The control framework's side of a top-level window: the backend reads its pixels and delivers
/// its input. Coordinates are client pixels of the window.
class TNativeWindowClient {
 public:
  virtual ~TNativeWindowClient() = default;
  /// The window's backing surface (client area), always the window's client size.
  virtual TPixelView NativeSurface() = 0;
  /// The pointer moved to (X, Y) over the window (or anywhere while it has the capture).
  virtual void NativeMouseMove(TShiftState Shift, int X, int Y) = 0;
  /// A button went down at (X, Y).
  virtual void NativeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  /// A button went up at (X, Y).
  virtual void NativeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  /// The pointer left the window.
  virtual void NativeMouseLeave() = 0;
  /// The user or the window manager asked to close the window.
  virtual void NativeClose() = 0;
  /// The window was moved on the screen by someone else (window manager, move loop).
  virtual void NativeMoved(int Left, int Top) = 0;
  /// Keyboard input while the window has the focus: a key went down or up (virtual key codes,
  /// lyth/platform/backend/Keys.h), or a key typed a character.
  virtual void NativeKeyDown(Word Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
  }
  /// A key went up (the base does nothing).
  virtual void NativeKeyUp(Word Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
  }
  /// A key typed the character Key (the base does nothing).
  virtual void NativeKeyPress(char Key) { (void)Key; }
  /// A translucent window's pixels painted over white, the size of NativeSurface, which then
  /// holds them painted over black; invalid (the base) for a window painted once, opaque.
  virtual TPixelView NativeSurfaceOverWhite() { return {}; }
};

/// The frame of a decorated window around its client area: a caption bar and a border. The
/// backends draw (or ask the window manager for) this decoration.
constexpr int FrameBorderWidth = 4;  ///< the border's width in pixels, on each side
/// The caption bar's height in pixels, above the client area.
constexpr int FrameCaptionHeight = 22;

/// How a new top-level window looks and behaves (TBackend::CreateNativeWindow).
struct TNativeWindowParams {
  TRect Bounds;             ///< client area in screen coordinates
  bool Popup = false;       ///< a hint-like window: no decorations, not managed, never activated
  bool Decorated = true;    ///< caption and frame from the window manager
  std::string Title;        ///< the window's title, UTF-8
  bool TakesInput = false;  ///< a popup that takes the mouse (a menu) instead of letting it through
  /// The window's pixels blend over what lies beneath it (a hint balloon): where the backend
  /// ComposesTranslucency, its client paints it twice, over black and over white.
  bool Translucent = false;
};

/// A top-level window of the window system, made by TBackend::CreateNativeWindow and owned by
/// the control framework's window that asked for it. Coordinates are screen pixels.
class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;
  /// Client area in screen coordinates. The surface is resized by the client before this call.
  virtual void SetBounds(const TRect& Bounds) = 0;
  /// The client area in screen coordinates.
  virtual TRect Bounds() = 0;
  /// Shows or hides the window; Activate gives a shown window the focus.
  virtual void SetVisible(bool Visible, bool Activate) = 0;
  /// True while the window is shown.
  virtual bool IsVisible() = 0;
  /// Keeps the window above the others, or no longer.
  virtual void SetTopmost(bool Topmost) = 0;
  /// Gives the window a caption and frame, or takes them away.
  virtual void SetDecorated(bool Decorated) = 0;
  /// Sets the title, UTF-8.
  virtual void SetTitle(const std::string& Title) = 0;
  /// The icon the desktop shows for the window (an empty icon: none).
  virtual void SetIcon(const TIcon& Icon) { (void)Icon; }
  /// The surface pixels inside Area (client coordinates) changed: show them.
  virtual void Present(const TRect& Area) = 0;
  /// The system's move loop (WM_SYSCOMMAND 0xF012): returns when the mouse button is released.
  virtual void RunMoveLoop() = 0;
  /// Pointer capture: input goes to this window until released.
  virtual void SetCapture(bool Captured) = 0;
  /// The cursor shape shown while the pointer is over the window.
  virtual void SetCursor(TCursor Cursor) { (void)Cursor; }
};

/// A window system as the control framework uses it: top-level windows, the screen, the clock,
/// input and the desktop's settings. The program installs one with SetBackend; the headless
/// backend (THeadlessBackend), the X11 backend (CreateX11Backend) and the Wayland backend
/// (CreateWaylandBackend) implement it.
class TBackend {
 public:
  virtual ~TBackend() = default;
  /// A new hidden window for Client (which outlives it) as Params describe; the caller owns it.
  virtual std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                            const TNativeWindowParams& Params) = 0;
  /// What a user sees: GetDC(0) reads this.
  virtual TScreenDevice& Screen() = 0;
  /// The pointer's position in screen coordinates.
  virtual TPoint CursorPos() = 0;
  /// Milliseconds of a monotonic clock (the virtual clock of the headless backend).
  virtual std::uint64_t NowMs() = 0;
  /// Delivers pending input; when there is none, waits up to TimeoutMs (0: do not wait) for some.
  /// Returns true when anything was delivered.
  virtual bool DispatchEvents(int TimeoutMs) = 0;
  /// Also ends DispatchEvents' wait when Fd, a descriptor of the program's own (an accessibility
  /// bridge's wake-up; -1: none), becomes readable; DispatchEvents delivers nothing for it. True
  /// when the backend does; the base cannot and returns false, and the program then wakes now
  /// and then instead.
  virtual bool SetWakeFd(int Fd) {
    (void)Fd;
    return false;
  }
  /// True once the connection to the window system is lost; the application then ends.
  virtual bool Broken() { return false; }
  /// The desktop's settings: two presses of a button at most DoubleClickTime ms apart and at most
  /// DoubleClickDistance pixels apart either way make a double click; the screen's resolution.
  virtual int DoubleClickTime() { return 500; }
  virtual int DoubleClickDistance() { return 4; }  ///< pixels
  /// The screen's resolution (96 unless the desktop says otherwise).
  virtual int PixelsPerInch() { return 96; }

  /// What the window system lets the program do (true for X11 and the headless screen; a
  /// compositor such as Wayland's allows none of the first three and composes itself):
  /// - PlacesWindows: a top-level window goes where SetBounds puts it. Otherwise the place is a
  ///   request the window system may ignore; the program's coordinates stay consistent among its
  ///   own windows (pop-ups are placed relative to the window they belong to).
  virtual bool PlacesWindows() { return true; }
  /// - ReadsScreen: Screen().Read gives what a user sees, other programs' windows included.
  ///   Otherwise it gives the program's own windows over black.
  virtual bool ReadsScreen() { return true; }
  /// - GrabsPointer: SetCapture takes the pointer wherever it goes. Otherwise the window keeps
  ///   the pointer only while a button is held on it.
  virtual bool GrabsPointer() { return true; }
  /// - ComposesTranslucency: a window made with TNativeWindowParams::Translucent is shown over
  ///   whatever lies beneath it by the window system, from the two renderings its client gives
  ///   (TNativeWindowClient::NativeSurface over black, NativeSurfaceOverWhite over white).
  virtual bool ComposesTranslucency() { return false; }
};

/// Copies into Dst, whose top-left pixel is Area's (screen coordinates), what of a shown window
/// lies in Area: the client's NativeSurface placed at the window's Bounds, cut to the smaller of
/// the two sizes. For backends whose screen, read back, holds the program's own windows.
void CopyWindowPixels(TNativeWindowClient& Client, const TRect& Bounds, const TRect& Area,
                      const TPixelView& Dst);

/// Installs the backend: the program chooses one (headless or a window system) from main, before
/// it makes windows. Installing nullptr frees the backend (tests and tools that run several
/// sessions do, after Application->Reset()); a program need not: the first installation
/// registers the platform's teardown at exit (lyth/platform/base/Platform.h). Backend() raises
/// EPlatformError while none is installed.
void SetBackend(std::unique_ptr<TBackend> Backend);
/// The installed backend; raises EPlatformError while none is installed.
TBackend& Backend();
/// True while a backend is installed.
bool HasBackend();

}  // namespace lyth
