// The window-system backend: what the control framework needs of a real or virtual screen.
// Nothing above the platform knows which backend runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/Cursors.h"
#include "platform/backend/Keys.h"
#include "platform/base/PixelView.h"
#include "platform/base/Types.h"
#include "platform/graphics/Gdi.h"

namespace lyth {

class TIcon;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// The control framework's side of a top-level window: the backend reads its pixels and delivers
// its input. Coordinates are client pixels of the window.
class TNativeWindowClient {
 public:
  virtual ~TNativeWindowClient() = default;
  // The window's backing surface (client area), always the window's client size.
  virtual TPixelView NativeSurface() = 0;
  virtual void NativeMouseMove(TShiftState Shift, int X, int Y) = 0;
  virtual void NativeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  virtual void NativeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
  virtual void NativeMouseLeave() = 0;
  // The user or the window manager asked to close the window.
  virtual void NativeClose() = 0;
  // The window was moved on the screen by someone else (window manager, move loop).
  virtual void NativeMoved(int Left, int Top) = 0;
  // Keyboard input while the window has the focus: a key went down or up (virtual key codes,
  // platform/backend/Keys.h), or a key typed a character.
  virtual void NativeKeyDown(Word Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
  }
  virtual void NativeKeyUp(Word Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
  }
  virtual void NativeKeyPress(char Key) { (void)Key; }
};

// The frame of a decorated window around its client area: a caption bar and a border. The
// backends draw (or ask the window manager for) this decoration.
constexpr int FrameBorderWidth = 4;
constexpr int FrameCaptionHeight = 22;

struct TNativeWindowParams {
  TRect Bounds;           // client area in screen coordinates
  bool Popup = false;     // a hint-like window: no decorations, not managed, never activated
  bool Decorated = true;  // caption and frame from the window manager
  std::string Title;
  bool TakesInput = false;  // a popup that takes the mouse (a menu) instead of letting it through
};

class TNativeWindow {
 public:
  virtual ~TNativeWindow() = default;
  // Client area in screen coordinates. The surface is resized by the client before this call.
  virtual void SetBounds(const TRect& Bounds) = 0;
  virtual TRect Bounds() = 0;
  virtual void SetVisible(bool Visible, bool Activate) = 0;
  virtual bool IsVisible() = 0;
  virtual void SetTopmost(bool Topmost) = 0;
  virtual void SetDecorated(bool Decorated) = 0;
  virtual void SetTitle(const std::string& Title) = 0;
  // The icon the desktop shows for the window (an empty icon: none).
  virtual void SetIcon(const TIcon& Icon) { (void)Icon; }
  // The surface pixels inside Area (client coordinates) changed: show them.
  virtual void Present(const TRect& Area) = 0;
  // The system's move loop (WM_SYSCOMMAND 0xF012): returns when the mouse button is released.
  virtual void RunMoveLoop() = 0;
  // Pointer capture: input goes to this window until released.
  virtual void SetCapture(bool Captured) = 0;
  // The cursor shape shown while the pointer is over the window.
  virtual void SetCursor(TCursor Cursor) { (void)Cursor; }
};

class TBackend {
 public:
  virtual ~TBackend() = default;
  virtual std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                            const TNativeWindowParams& Params) = 0;
  // What a user sees: GetDC(0) reads this.
  virtual TScreenDevice& Screen() = 0;
  virtual TPoint CursorPos() = 0;
  // Milliseconds of a monotonic clock (the virtual clock of the headless backend).
  virtual std::uint64_t NowMs() = 0;
  // Delivers pending input; when there is none, waits up to TimeoutMs (0: do not wait) for some.
  // Returns true when anything was delivered.
  virtual bool DispatchEvents(int TimeoutMs) = 0;
  // True once the connection to the window system is lost; the application then ends.
  virtual bool Broken() { return false; }
  // The desktop's settings: two presses of a button at most DoubleClickTime ms apart and at most
  // DoubleClickDistance pixels apart either way make a double click; the screen's resolution.
  virtual int DoubleClickTime() { return 500; }
  virtual int DoubleClickDistance() { return 4; }
  virtual int PixelsPerInch() { return 96; }
};

// Installs the backend: the program chooses one (headless or a window system) before it makes
// windows, and installs nullptr when it is done with them. Backend() raises EPlatformError while
// none is installed.
void SetBackend(std::unique_ptr<TBackend> Backend);
TBackend& Backend();
bool HasBackend();

}  // namespace lyth
