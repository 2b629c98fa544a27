#include "platform/backend/Backend.h"

#include "platform/headless/HeadlessBackend.h"

namespace lyth {

namespace {

// The installed backend. Its screen is the platform's screen while it is installed; the holder
// takes the screen back before the backend goes, also at program exit.
struct TBackendHolder {
  std::unique_ptr<TBackend> Backend;
  void Reset(std::unique_ptr<TBackend> Next) {
    SetScreenDevice(nullptr);
    Backend = std::move(Next);
    if (Backend) SetScreenDevice(&Backend->Screen());
  }
  ~TBackendHolder() { SetScreenDevice(nullptr); }
};

TBackendHolder TheBackend;

}  // namespace

void SetBackend(std::unique_ptr<TBackend> Backend) {
  TheBackend.Reset(std::move(Backend));
}

TBackend& Backend() {
  if (!TheBackend.Backend) TheBackend.Reset(std::make_unique<THeadlessBackend>());
  return *TheBackend.Backend;
}

bool HasBackend() {
  return TheBackend.Backend != nullptr;
}

}  // namespace lyth
