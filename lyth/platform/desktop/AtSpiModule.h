/// @file
/// The AT-SPI2 bridge loaded when it is needed. The bridge (lyth/platform/atspi) is a module of
/// its own, liblyth-atspi.so, with GLib behind it: a program loads it only when the environment
/// names a bus it could find the accessibility bus through, and only after the loop's first
/// round has painted the first frame, so that neither the start-up nor a program without a bus
/// pays for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/framework/Accessible.h"

namespace lyth {

/// True when the environment's values (nullptr or "" when unset) name a bus the bridge looks
/// for the accessibility bus through: AtSpiBusAddress (AT_SPI_BUS_ADDRESS) or SessionBusAddress
/// (DBUS_SESSION_BUS_ADDRESS).
bool AtSpiBusMayRun(const char* AtSpiBusAddress, const char* SessionBusAddress);

/// Where the module is looked for: where every module of the pack is (BackendModulePaths),
/// beside the program first, last in the folder the pack was configured to install it in.
std::vector<std::string> AtSpiModulePaths(const std::string& ProgramPath);

/// A bridge that loads the module at its first Dispatch (after the first frame) from the first
/// of AtSpiModulePaths that holds it, and hands the real bridge a new TAccessibleTree named
/// Name; it then passes every call on. Without the module, or when the module makes no bridge,
/// it does nothing from then on.
class TAtSpiModuleBridge final : public TAccessibilityBridge {
 public:
  /// A bridge for the program Name that loads the module from the first of Paths that holds it.
  TAtSpiModuleBridge(std::string Name, std::vector<std::string> Paths);
  ~TAtSpiModuleBridge() override;
  TAtSpiModuleBridge(const TAtSpiModuleBridge&) = delete;             ///< Not copyable.
  TAtSpiModuleBridge& operator=(const TAtSpiModuleBridge&) = delete;  ///< Not assignable.

  bool Dispatch() override;
  int WakeFd() override;
  int WaitLimitMs() override;

  /// True once the module is loaded and made a bridge.
  bool Loaded() const { return bridge_ != nullptr; }

 private:
  void Load();

  std::string name_;
  std::vector<std::string> paths_;
  bool tried_ = false;
  std::unique_ptr<TAccessibilityBridge> bridge_;  ///< the module's, once loaded
};

}  // namespace lyth
