/*
 * Builds a list of candidate paths for a module, opens the first one that exists and calls its
 * entry point to make a backend. A path with no file moves the search on, while a file that exists
 * but cannot be used ends it with an exception. The module reports failure through a status and a
 * text buffer, which are turned into exceptions on this side of the call. Nothing is remembered
 * between calls.
 */
#include "lyth/platform/desktop/BackendModule.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "lyth/platform/backend/BackendModuleEntry.h"
#include "lyth/platform/base/Errors.h"

namespace lyth {

namespace {

// Serves the "not installed" message: "/opt/app/../lib/x.so" becomes "/opt/lib", and a bare file
// name, which has no parent, becomes ".".
std::string Folder(const std::string& Path) {
  const std::string folder = std::filesystem::path(Path).parent_path().lexically_normal().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

TBackendModule WaylandModule() {
  return {"liblyth-wayland.so", "lyth_wayland_backend_1", "the Wayland backend"};
}

std::vector<std::string> BackendModulePaths(const std::string& ProgramPath,
                                            const std::string& File) {
  std::vector<std::string> paths;
  // The slash stays in the folder part, so "/opt/bin/demo" gives "/opt/bin/" + File. A path
  // without a slash, the empty one included, adds neither of the two candidates relative to the
  // program.
  const std::size_t slash = ProgramPath.rfind('/');
  if (slash != std::string::npos) paths.push_back(ProgramPath.substr(0, slash + 1) + File);
  // The shared library this function is in, when it is one (the program's own map has no name).
  Dl_info info{};
  link_map* map = nullptr;
  // dladdr1 returns 0 when no loaded object holds the address, and the candidate is then left out.
  if (dladdr1(reinterpret_cast<void*>(&BackendModulePaths), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) &&
      map && map->l_name && map->l_name[0] == '/')
    paths.push_back((std::filesystem::path(map->l_name).parent_path() / "lyth" / File).string());
  if (slash != std::string::npos)
    paths.push_back(
        (std::filesystem::path(ProgramPath.substr(0, slash + 1) + LYTH_MODULE_DIR_FROM_BINDIR) /
         File)
            .lexically_normal());
  // LYTH_MODULE_DIR has to be a string literal, since it is joined to "/" when compiled.
  paths.push_back(std::string(LYTH_MODULE_DIR "/") + File);
  return paths;
}

std::string RunningProgramPath() {
  std::error_code error;
  // The error_code overload reports failure without throwing, so an unreadable link ends as "".
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

// The module stays loaded (RTLD_NODELETE): the backend it made is destroyed at the program's
// exit, after anything could unload it.
std::unique_ptr<TBackend> LoadBackendModule(const TBackendModule& Module,
                                            const std::vector<std::string>& Paths) {
  for (const std::string& path : Paths) {
    // Tests existence only: a file without read permission still goes to dlopen, whose message
    // then tells the user why.
    if (access(path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW resolves the module's functions here, so a missing symbol is an error now and not
    // at some later call; RTLD_LOCAL keeps its symbols out of the lookups of other libraries.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
      const char* why = dlerror();
      throw EPlatformError("cannot load " + std::string(Module.What) + " from " + path + ": " +
                           (why ? why : "the dynamic loader refused it"));
    }
    const auto entry = reinterpret_cast<TBackendEntry>(dlsym(module, Module.Entry));
    // With RTLD_NODELETE the code stays mapped: the handle was only a reference.
    dlclose(module);
    if (!entry)
      throw EPlatformError("cannot load " + std::string(Module.What) + " from " + path +
                           ": it has no entry point " + Module.Entry +
                           " (a module of another version of the pack)");
    TBackend* made = nullptr;
    // Zeroed so that an empty first byte means the module gave no reason, and the general message
    // is used.
    char message[512] = {};
    const int status = entry(&made, message, sizeof message);
    if (status == kBackendOutOfMemory) throw std::bad_alloc();
    if (status != kBackendMade || !made)
      throw EPlatformError(message[0] ? std::string(message)
                                      : std::string(Module.What) + " made no backend");
    return std::unique_ptr<TBackend>(made);
  }
  std::string folders;
  for (std::size_t i = 0; i < Paths.size(); ++i) {
    // Three folders read "a, b or c".
    if (i > 0) folders += i + 1 == Paths.size() ? " or " : ", ";
    folders += Folder(Paths[i]);
  }
  throw EPlatformError(std::string(Module.What) + " is not installed: no " + Module.File + " in " +
                       (folders.empty() ? "any folder" : folders));
}

}  // namespace lyth
