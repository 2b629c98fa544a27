// The Wayland backend itself: the connection and the globals it binds (compositor, shm, xdg-shell,
// seat, outputs), the pointer and keyboard of the seat, the cursor theme, the windows it made and
// the delivery of the compositor's events to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/backend/SteadyClock.h"
#include "lyth/platform/graphics/Gdi.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_cursor_theme;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace lyth::wayland {

class TWaylandWindow;
class TWaylandBackendImpl;

// What a user sees, as far as a Wayland client may know it: the outputs' size, and the program's
// own windows over black (the compositor shows nothing else to a client).
class TWaylandScreen final : public TScreenDevice {
 public:
  explicit TWaylandScreen(TWaylandBackendImpl& backend) : backend_(backend) {}
  TSize Size() override;
  void Read(const TRect& area, const TPixelView& dst) override;
  void Write(const TRect&, const TPixelView&) override {}

 private:
  TWaylandBackendImpl& backend_;
};

class TWaylandBackendImpl final : public TBackend {
 public:
  // Takes the connection; binds the globals (two round trips). Throws EPlatformError when a
  // global the backend needs is missing.
  explicit TWaylandBackendImpl(wl_display* display);
  ~TWaylandBackendImpl() override;

  std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                    const TNativeWindowParams& Params) override;
  TScreenDevice& Screen() override { return screen_; }
  TPoint CursorPos() override;
  std::uint64_t NowMs() override { return SteadyClockMs(); }
  bool DispatchEvents(int TimeoutMs) override;
  bool SetWakeFd(int Fd) override {
    wakeFd_ = Fd;
    return true;
  }
  bool Broken() override;
  // 96 times the largest output scale the compositor announced when the backend opened.
  int PixelsPerInch() override { return 96 * scale_; }
  bool PlacesWindows() override { return false; }
  bool ReadsScreen() override { return false; }
  bool GrabsPointer() override { return false; }
  bool ComposesTranslucency() override { return true; }

  // For the windows.
  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  xdg_wm_base* WmBase() const { return wm_; }
  wl_seat* Seat() const { return seat_; }
  int Scale() const { return scale_; }
  // The largest output's size in pixels (1024 x 768 before the compositor names one).
  TSize OutputSize() const;
  // The serial of the last press (or key) the seat delivered, for xdg_toplevel.move and
  // xdg_popup.grab; 0 before any.
  std::uint32_t InputSerial() const { return inputSerial_; }
  // The serial and window of the last button press, while that button is held.
  bool HeldPress(TWaylandWindow* w, std::uint32_t& serial) const;
  void Add(TWaylandWindow* w, wl_surface* surface);
  void Remove(TWaylandWindow* w, wl_surface* surface);
  // w is being hidden: its pop-ups go first, and the pointer and keyboard forget it.
  void WindowGoing(TWaylandWindow* w);
  // Our shown windows, in the order they were shown (the last on top).
  std::vector<TWaylandWindow*> Shown() const;
  // The window a new pop-up is placed relative to: the window under the pointer, else the one
  // that had the keyboard, else the last shown top-level; Grabbing asks for the topmost
  // grabbing pop-up first (a grab must stack on the grab that is open).
  TWaylandWindow* PopupParent(TWaylandWindow* popup, bool Grabbing) const;
  // The window shape the pointer shows over w changed.
  void CursorChanged(TWaylandWindow* w);
  // Marks that a callback reached the program (DispatchEvents' result).
  void Delivered() { delivered_ = true; }
  void Flush();

  // Listener entry points (static trampolines in the .cpp call these).
  void Global(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
  void GlobalRemove(std::uint32_t name);
  void SeatCapabilities(std::uint32_t caps);
  void OutputScale(wl_output* output, int scale);
  void OutputMode(wl_output* output, int width, int height);
  void PointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y);
  void PointerLeave(wl_surface* surface);
  void PointerMotion(std::uint32_t time, double x, double y);
  void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                     std::uint32_t state);
  void KeyboardKeymap(std::uint32_t format, int fd, std::uint32_t size);
  void KeyboardEnter(wl_surface* surface);
  void KeyboardLeave(wl_surface* surface);
  void KeyboardKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
  void KeyboardModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                         std::uint32_t group);
  void KeyboardRepeatInfo(std::int32_t rate, std::int32_t delay);

 private:
  TShiftState Shift() const;
  TWaylandWindow* WindowOf(wl_surface* surface) const;
  // The pointer, the keyboard and the last press leave w.
  void Forget(TWaylandWindow* w);
  void ApplyCursor();
  // A key went down in w (pressed or repeated): its virtual key, then its character.
  void KeyDown(TWaylandWindow* w, std::uint32_t code);
  // The held key's next repeat, if it is due; false when none went down.
  bool Repeat();
  // Milliseconds until the held key's next repeat (-1: none held), at most TimeoutMs.
  int RepeatTimeout(int TimeoutMs);

  struct TOutput {
    wl_output* Output = nullptr;
    std::uint32_t Name = 0;
    int Scale = 1;
    int Width = 0, Height = 0;
  };

  wl_display* display_;
  int wakeFd_ = -1;  ///< also waited on (SetWakeFd)
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::vector<TOutput> outputs_;
  int scale_ = 1;
  wl_cursor_theme* cursorTheme_ = nullptr;
  wl_surface* cursorSurface_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* xkbState_ = nullptr;
  TWaylandScreen screen_{*this};

  std::unordered_map<wl_surface*, TWaylandWindow*> windows_;
  std::vector<TWaylandWindow*> order_;  // every window, oldest first
  TWaylandWindow* pointerWindow_ = nullptr;
  TWaylandWindow* keyboardWindow_ = nullptr;
  std::uint32_t enterSerial_ = 0;
  std::uint32_t inputSerial_ = 0;
  int pointerX_ = 0, pointerY_ = 0;  // client pixels of pointerWindow_
  TPoint lastCursor_{0, 0};          // screen, when the pointer is over none of our windows
  unsigned buttons_ = 0;             // bits 1 << TMouseButton held
  bool shift_ = false, ctrl_ = false, alt_ = false;
  // Key repeat, which a Wayland client makes itself from the compositor's wl_keyboard.repeat_info
  // (the defaults are the X server's autorepeat). repeatKey_ is the XKB code of the held key that
  // repeats, 0 for none; nextRepeat_ the NowMs of its next repeat.
  int repeatRate_ = 25;    // per second; 0: keys do not repeat
  int repeatDelay_ = 660;  // ms
  std::uint32_t repeatKey_ = 0;
  std::uint64_t nextRepeat_ = 0;
  struct {
    TWaylandWindow* Window = nullptr;
    std::uint32_t Serial = 0;
    TMouseButton Button = mbLeft;
    std::uint32_t Time = 0;
    int X = 0, Y = 0;
    bool WasDouble = false;
  } lastPress_;
  bool delivered_ = false;
  bool broken_ = false;
};

}  // namespace lyth::wayland
