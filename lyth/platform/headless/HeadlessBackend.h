/// @file
/// The headless backend: top-level windows composited onto a virtual screen, a virtual clock and
/// injected input. Tests and tools drive the application through it.
///
/// The program installs it:
///
/// @code
///   auto owned = std::make_unique<THeadlessBackend>();
///   THeadlessBackend& headless = *owned;
///   SetBackend(std::move(owned));
///   ... create and show forms ...
///   Application->RunUntilIdle();              // paints what is queued
///   headless.MoveMouse(140, 160);             // input is queued in order ...
///   headless.Press(); headless.Release();
///   Application->RunUntilIdle();              // ... and delivered here, one event at a time
///   headless.StepClock(600);                  // hint timing runs on the virtual clock
///   Application->RunUntilIdle();
///   headless.SnapshotScreen("screen.png");
/// @endcode
///
/// The backend knows nothing of the application: the application's loop asks it for events.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/PixelBudget.h"

namespace lyth {

class THeadlessWindow;

/// The backend without a window system (see above). Its windows are composited onto its own
/// virtual screen, its clock moves only when stepped or waited on, and its input is what the
/// program queues.
class THeadlessBackend final : public TBackend {
 public:
  /// A teal desktop of ScreenWidth x ScreenHeight pixels (at least 1 x 1), the pointer at its
  /// centre, the clock at 0.
  explicit THeadlessBackend(int ScreenWidth = 1024, int ScreenHeight = 768);
  ~THeadlessBackend() override;

  // TBackend
  std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                    const TNativeWindowParams& Params) override;
  TScreenDevice& Screen() override;
  /// The virtual pointer's position, as the last delivered movement left it.
  TPoint CursorPos() override { return cursor_; }
  std::uint64_t NowMs() override { return clock_; }
  /// Delivers the next queued event. With nothing queued, "waiting" moves the virtual clock by
  /// TimeoutMs; a loop that waits more than ten virtual minutes with nothing queued is stopped
  /// with EPlatformError, since no input can ever come.
  bool DispatchEvents(int TimeoutMs) override;
  int DoubleClickTime() override { return doubleClickTime_; }
  /// The distance SetDoubleClickDistance chose (4 to start with).
  int DoubleClickDistance() override { return doubleClickDistance_; }
  /// The resolution SetPixelsPerInch chose (96 to start with).
  int PixelsPerInch() override { return pixelsPerInch_; }

  /// The desktop's settings a test chooses (500 ms, 4 pixels and 96 pixels an inch to start
  /// with); set them before the windows are made.
  void SetDoubleClickTime(int Ms) { doubleClickTime_ = Ms; }
  void SetDoubleClickDistance(int Pixels) { doubleClickDistance_ = Pixels; }  ///< pixels either way
  /// The screen's resolution forms scale to.
  void SetPixelsPerInch(int Value) { pixelsPerInch_ = Value; }

  /// Input, queued in order and delivered one event at a time by the application's loop. The
  /// mouse goes to the window that has the capture, else to the window under the cursor; hint
  /// pop-ups let it through. The cursor moves when the movement is delivered.
  void MoveMouse(int X, int Y);
  /// Queues a press of Button at the cursor.
  void Press(TMouseButton Button = mbLeft);
  /// Queues a release of Button at the cursor.
  void Release(TMouseButton Button = mbLeft);
  /// MoveMouse, Press, Release.
  void Click(int X, int Y, TMouseButton Button = mbLeft);
  /// The keyboard, to the window that has the focus (the last one shown activated or pressed
  /// on). Shift, Ctrl and Alt held down are in the state of later events.
  void KeyDown(Word Key);
  /// Queues the release of Key.
  void KeyUp(Word Key);
  /// KeyDown, the character it types (none for 0), KeyUp.
  void TypeKey(Word Key, char Char = 0);
  /// The user closes the window (its close box).
  void CloseWindow(TNativeWindow* Window);
  /// Queued events not yet delivered.
  std::size_t PendingEvents() const { return queue_.size(); }

  /// Moves the virtual clock on by Ms; nothing else happens until the application's loop runs
  /// again (TApplication::RunUntilIdle).
  void StepClock(std::uint64_t Ms);

  /// The virtual screen: the desktop (a plain colour, or pixels drawn into Desktop()) under the
  /// windows in z-order, topmost windows above the others, decorated windows with their frame.
  TPixelView Desktop();
  /// Paints the whole desktop Color (system colours resolved).
  void FillDesktop(TColor Color);
  /// What the user sees at (X, Y), 0x00BBGGRR.
  TColor ScreenPixel(int X, int Y);
  /// A copy of what the user sees.
  std::vector<std::uint8_t> CaptureScreen(int& Width, int& Height);
  /// What the user sees, owned by the backend: valid until the next change of the screen or its
  /// windows.
  TPixelView ScreenPixels();
  /// Writes the screen as a PNG file (SavePng; its errors).
  void SnapshotScreen(const std::string& FileName);
  /// The window's client area as last presented.
  void SnapshotWindow(TNativeWindow* Window, const std::string& FileName);
  /// The window's client area as last presented: black before its first present, then its
  /// client's surface itself (owned by the client; the client changes it only while it paints and
  /// presents what it painted), valid until the window or its client's surface is resized or
  /// goes. EPlatformError for a window of another backend.
  TPixelView PresentedPixels(TNativeWindow* Window);

  /// Windows, bottom first (topmost ones last).
  std::vector<TNativeWindow*> Windows() const;
  /// True when the window has a caption and frame (false for a window of another backend).
  bool IsDecorated(TNativeWindow* Window) const;
  /// True when the window stays above the others.
  bool IsTopmost(TNativeWindow* Window) const;
  /// True for a popup window (a hint, a menu).
  bool IsPopup(TNativeWindow* Window) const;
  /// The window's title (empty for a window of another backend).
  const std::string& Title(TNativeWindow* Window) const;
  /// How many times the window presented pixels, and the last area presented.
  int PresentCount(TNativeWindow* Window) const;
  /// Client coordinates; empty before the first present.
  TRect LastPresented(TNativeWindow* Window) const;
  /// The window that has the pointer capture, or nullptr.
  TNativeWindow* CaptureWindow() const;
  /// The window that gets the keyboard.
  TNativeWindow* FocusWindow() const;
  /// The cursor shape the user sees now: that of the window with the capture, else of the window
  /// under the pointer (crDefault over the desktop).
  TCursor CursorShape() const;
  /// The cursor shape the window asked for (crDefault unless set).
  TCursor WindowCursor(TNativeWindow* Window) const;
  /// The icon the window was given last; nullptr when it has none.
  const TIcon* WindowIcon(TNativeWindow* Window) const;

 private:
  friend class THeadlessWindow;
  enum class TKind { Move, Press, Release, Close, KeyDown, KeyUp, Char };
  struct TEvent {
    TKind Kind;
    int X = 0;
    int Y = 0;
    TMouseButton Button = mbLeft;
    THeadlessWindow* Window = nullptr;
    Word Key = 0;
    char Char = 0;
  };
  class THeadlessScreen;

  void Deliver(const TEvent& Event);
  THeadlessWindow* WindowAt(TPoint P, bool& InClient) const;
  THeadlessWindow* Target(TPoint P, bool& InClient) const;
  TShiftState Shift() const;
  void Compose();
  void ComposeArea(const TRect& Area, const TPixelView& Dst);
  void Dirty() { dirty_ = true; }
  void Raise(THeadlessWindow* Window);
  void Forget(THeadlessWindow* Window);
  void MoveLoop(THeadlessWindow* Window);
  std::vector<THeadlessWindow*> ZOrder() const;

  int width_;
  int height_;
  std::uint64_t clock_ = 0;
  std::uint64_t idleWaited_ = 0;
  TPoint cursor_;
  bool buttons_[3] = {false, false, false};
  bool shiftDown_ = false;
  bool ctrlDown_ = false;
  bool altDown_ = false;
  THeadlessWindow* focus_ = nullptr;
  int doubleClickTime_ = 500;
  int doubleClickDistance_ = 4;
  int pixelsPerInch_ = 96;
  std::deque<TEvent> queue_;
  std::vector<THeadlessWindow*> windows_;  ///< bottom first
  THeadlessWindow* hover_ = nullptr;
  THeadlessWindow* capture_ = nullptr;
  THeadlessWindow* grab_ = nullptr;     ///< the window pressed on, until all buttons are up
  TPixelCharge screenCharge_;           ///< desktop_ and composed_
  std::vector<std::uint8_t> desktop_;   ///< empty while it is all desktopColour_
  TColor desktopColour_ = clBlack;      ///< what the desktop was last filled with (RGB)
  std::vector<std::uint8_t> composed_;  ///< empty until the screen is first read
  bool dirty_ = true;
  std::unique_ptr<THeadlessScreen> screen_;
};

}  // namespace lyth
