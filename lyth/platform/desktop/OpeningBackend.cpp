/*
 * Runs a function that makes a backend on a helper thread and forwards the TBackend calls to the
 * result. The constructor starts Run, which leaves either backend_ or error_ behind, and Opened
 * joins the thread before it reads them. That join is the only synchronisation between the two
 * threads, so the forwarding methods reach the backend through Opened and not through backend_.
 */
#include "lyth/platform/desktop/OpeningBackend.h"

#include <utility>

#include "lyth/platform/base/HelperThread.h"

namespace lyth {

TOpeningBackend::TOpeningBackend(std::function<std::unique_ptr<TBackend>()> Open)
    : open_(std::move(Open)) {
  // Started in the body, when all members are constructed, since Run writes to them.
  thread_ = StartHelperThread([this] { Run(); });
  // Recorded now, because joinable turns false after the join.
  onThread_ = thread_.joinable();
  if (!onThread_) Run();
}

// Run uses this object, and destroying a std::thread that is still joinable would end the program.
TOpeningBackend::~TOpeningBackend() {
  if (thread_.joinable()) thread_.join();
}

// An exception leaving a thread's function would end the program, so it is stored for Opened to
// raise. When Run is called from the constructor the error waits in the same way.
void TOpeningBackend::Run() {
  try {
    backend_ = open_();
  } catch (...) {
    error_ = std::current_exception();
  }
}

// The first call must not come from two threads at once, as the join has no lock. Open must return
// a backend or raise, since the pointer is followed without a test.
TBackend& TOpeningBackend::Opened() {
  // The thread's writes are seen once it is joined; later calls find the backend or the error.
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
  return *backend_;
}

std::unique_ptr<TNativeWindow> TOpeningBackend::CreateNativeWindow(
    TNativeWindowClient& Client, const TNativeWindowParams& Params) {
  return Opened().CreateNativeWindow(Client, Params);
}

TPoint TOpeningBackend::CursorPos() {
  return Opened().CursorPos();
}

std::uint64_t TOpeningBackend::NowMs() {
  return Opened().NowMs();
}

bool TOpeningBackend::DispatchEvents(int TimeoutMs) {
  return Opened().DispatchEvents(TimeoutMs);
}

bool TOpeningBackend::SetWakeFd(int Fd) {
  return Opened().SetWakeFd(Fd);
}

bool TOpeningBackend::Broken() {
  return Opened().Broken();
}

int TOpeningBackend::DoubleClickTime() {
  return Opened().DoubleClickTime();
}

int TOpeningBackend::DoubleClickDistance() {
  return Opened().DoubleClickDistance();
}

int TOpeningBackend::PixelsPerInch() {
  return Opened().PixelsPerInch();
}

bool TOpeningBackend::PlacesWindows() {
  return Opened().PlacesWindows();
}

bool TOpeningBackend::ReadsScreen() {
  return Opened().ReadsScreen();
}

bool TOpeningBackend::GrabsPointer() {
  return Opened().GrabsPointer();
}

bool TOpeningBackend::ComposesTranslucency() {
  return Opened().ComposesTranslucency();
}

// The real screen is looked up at each call, so handing out Screen() does not wait but the first
// use of it does.
TSize TOpeningBackend::TPassedOnScreen::Size() {
  return owner_.Opened().Screen().Size();
}

void TOpeningBackend::TPassedOnScreen::Read(const TRect& Area, const TPixelView& Dst) {
  owner_.Opened().Screen().Read(Area, Dst);
}

void TOpeningBackend::TPassedOnScreen::Write(const TRect& Area, const TPixelView& Src) {
  owner_.Opened().Screen().Write(Area, Src);
}

}  // namespace lyth
