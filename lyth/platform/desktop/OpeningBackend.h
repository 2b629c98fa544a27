/// @file
/// A window-system backend opened on a thread of its own while the program goes on: connecting
/// to the X server or the compositor takes a dozen round trips, and the program meanwhile
/// initialises the application and reads its first form, which needs nothing of the window
/// system until the form asks for the screen's resolution at its end.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "lyth/platform/backend/Backend.h"

namespace lyth {

/// A TBackend that runs Open on a thread of its own from its constructor and passes every call
/// on to the backend Open made, waiting for it first. When Open raised, every call raises that
/// error again (one line, as the backend raised it). Under a ceiling on the address space
/// (`ulimit -v`, where a thread's stack and the C library's arena for it would take much of it),
/// or without a thread to be had, Open runs in the constructor instead.
class TOpeningBackend final : public TBackend {
 public:
  /// Starts Open, which makes the backend (or raises why it cannot).
  explicit TOpeningBackend(std::function<std::unique_ptr<TBackend>()> Open);
  /// Waits for Open when it still runs.
  ~TOpeningBackend() override;
  TOpeningBackend(const TOpeningBackend&) = delete;             ///< Not copyable.
  TOpeningBackend& operator=(const TOpeningBackend&) = delete;  ///< Not assignable.

  /// The backend Open made, once it has; raises what Open raised.
  TBackend& Opened();
  /// True when Open ran on a thread of its own.
  bool OpenedOnAThread() const { return onThread_; }

  std::unique_ptr<TNativeWindow> CreateNativeWindow(TNativeWindowClient& Client,
                                                    const TNativeWindowParams& Params) override;
  /// A screen that passes every call on to the opened backend's (it exists before the backend
  /// does, since the program installs the screen with the backend).
  TScreenDevice& Screen() override { return screen_; }
  TPoint CursorPos() override;
  std::uint64_t NowMs() override;
  bool DispatchEvents(int TimeoutMs) override;
  bool SetWakeFd(int Fd) override;
  bool Broken() override;
  int DoubleClickTime() override;
  int DoubleClickDistance() override;
  int PixelsPerInch() override;
  bool PlacesWindows() override;
  bool ReadsScreen() override;
  bool GrabsPointer() override;
  bool ComposesTranslucency() override;

 private:
  class TPassedOnScreen final : public TScreenDevice {
   public:
    explicit TPassedOnScreen(TOpeningBackend& Owner) : owner_(Owner) {}
    TSize Size() override;
    void Read(const TRect& Area, const TPixelView& Dst) override;
    void Write(const TRect& Area, const TPixelView& Src) override;

   private:
    TOpeningBackend& owner_;
  };

  void Run();

  std::function<std::unique_ptr<TBackend>()> open_;
  std::unique_ptr<TBackend> backend_;
  std::exception_ptr error_;
  std::thread thread_;
  bool onThread_ = false;
  TPassedOnScreen screen_{*this};
};

}  // namespace lyth
