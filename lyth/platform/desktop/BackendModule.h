/// @file
/// Window-system backends built as modules, loaded when the program runs and asks for one: the
/// Wayland backend is liblyth-wayland.so, so that a program on X11 (or headless) maps none of
/// libwayland-client, libwayland-cursor, libxkbcommon and libffi. A module links nothing of the
/// pack: the few functions of the lower floors it calls are the program's own (exported by the
/// desktop floor's link options, or by the shared floors).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/backend/Backend.h"

namespace lyth {

/// A backend's module.
struct TBackendModule {
  const char* File;   ///< the module's file name, "liblyth-wayland.so"
  const char* Entry;  ///< its entry point (the number is the interface's version)
  const char* What;   ///< what it is, for messages: "the Wayland backend"
};

/// The Wayland backend's module.
TBackendModule WaylandModule();

/// Where a module File is looked for, in order: beside the program (ProgramPath, the running
/// program's path: the build tree); when the desktop floor is a shared library, in the `lyth`
/// folder beside it (`<libdir>/lyth` of wherever the libraries are); in the pack's folder of the
/// libraries relative to the program (`<bindir>/../<libdir>/lyth`, a moved installation); then
/// in the folder the pack was configured to install it in (`<libdir>/lyth`). A program whose
/// path is unknown ("") gets only the last two of them that apply.
std::vector<std::string> BackendModulePaths(const std::string& ProgramPath,
                                            const std::string& File);

/// The running program's path (/proc/self/exe), or "" when it cannot be read.
std::string RunningProgramPath();

/// Loads Module from the first of Paths that exists and makes its backend. Raises
/// EPlatformError with one line naming what is missing: no file at any of Paths ("<What> is not
/// installed: no <File> in <folders>"), a file the dynamic loader refuses (its message, which
/// names a missing library), a module without the entry point, and what the backend itself
/// raises when it cannot start. Raises std::bad_alloc when memory runs out.
std::unique_ptr<TBackend> LoadBackendModule(const TBackendModule& Module,
                                            const std::vector<std::string>& Paths);

}  // namespace lyth
