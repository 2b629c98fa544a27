#include "lyth/platform/desktop/AtSpiModule.h"

#include <dlfcn.h>

#include <utility>

#include "lyth/platform/desktop/BackendModule.h"

namespace lyth {

namespace {

bool Set(const char* Value) {
  return Value && *Value;
}

// The module's entry point (lyth/platform/atspi/AtSpiBridge.h).
using TEntry = TAccessibilityBridge* (*)(TAccessibleSource*);
constexpr char kEntry[] = "lyth_atspi_bridge_1";
constexpr char kModule[] = "liblyth-atspi.so";

}  // namespace

bool AtSpiBusMayRun(const char* AtSpiBusAddress, const char* SessionBusAddress) {
  return Set(AtSpiBusAddress) || Set(SessionBusAddress);
}

std::vector<std::string> AtSpiModulePaths(const std::string& ProgramPath) {
  return BackendModulePaths(ProgramPath, kModule);
}

TAtSpiModuleBridge::TAtSpiModuleBridge(std::string Name, std::vector<std::string> Paths)
    : name_(std::move(Name)), paths_(std::move(Paths)) {}

// The module stays loaded (RTLD_NODELETE): GLib, once started, is never unloaded.
TAtSpiModuleBridge::~TAtSpiModuleBridge() = default;

// A missing module means no accessibility, silently: the build or the installation left the
// bridge out.
void TAtSpiModuleBridge::Load() {
  tried_ = true;
  for (const std::string& path : paths_) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) continue;
    const auto entry = reinterpret_cast<TEntry>(dlsym(module, kEntry));
    if (entry) bridge_.reset(entry(new TAccessibleTree(name_)));
    // With RTLD_NODELETE the code stays mapped: the handle was only a reference.
    dlclose(module);
    return;
  }
}

bool TAtSpiModuleBridge::Dispatch() {
  if (!tried_) Load();
  return bridge_ && bridge_->Dispatch();
}

int TAtSpiModuleBridge::WakeFd() {
  return bridge_ ? bridge_->WakeFd() : -1;
}

int TAtSpiModuleBridge::WaitLimitMs() {
  return bridge_ ? bridge_->WaitLimitMs() : -1;
}

}  // namespace lyth
