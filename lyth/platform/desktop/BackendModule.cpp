#include "lyth/platform/desktop/BackendModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "lyth/platform/base/Errors.h"

namespace lyth {

namespace {

// The entry point's form (lyth/platform/wayland/WaylandModule.cpp).
using TEntry = int (*)(TBackend**, char*, std::size_t);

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
  const std::size_t slash = ProgramPath.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = ProgramPath.substr(0, slash + 1);
    paths.push_back(folder + File);
    paths.push_back(
        (std::filesystem::path(folder + LYTH_MODULE_DIR_FROM_BINDIR) / File).lexically_normal());
  }
  paths.push_back(std::string(LYTH_MODULE_DIR "/") + File);
  return paths;
}

std::string RunningProgramPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

// The module stays loaded (RTLD_NODELETE): the backend it made is destroyed at the program's
// exit, after anything could unload it.
std::unique_ptr<TBackend> LoadBackendModule(const TBackendModule& Module,
                                            const std::vector<std::string>& Paths) {
  for (const std::string& path : Paths) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
      const char* why = dlerror();
      throw EPlatformError("cannot load " + std::string(Module.What) + " from " + path + ": " +
                           (why ? why : "the dynamic loader refused it"));
    }
    const auto entry = reinterpret_cast<TEntry>(dlsym(module, Module.Entry));
    // With RTLD_NODELETE the code stays mapped: the handle was only a reference.
    dlclose(module);
    if (!entry)
      throw EPlatformError("cannot load " + std::string(Module.What) + " from " + path +
                           ": it has no entry point " + Module.Entry +
                           " (a module of another version of the pack)");
    TBackend* made = nullptr;
    char message[512] = {};
    const int status = entry(&made, message, sizeof message);
    if (status == 2) throw std::bad_alloc();
    if (status != 0 || !made)
      throw EPlatformError(message[0] ? std::string(message)
                                      : std::string(Module.What) + " made no backend");
    return std::unique_ptr<TBackend>(made);
  }
  std::string folders;
  for (std::size_t i = 0; i < Paths.size(); ++i) {
    if (i > 0) folders += i + 1 == Paths.size() ? " or " : ", ";
    folders += Folder(Paths[i]);
  }
  throw EPlatformError(std::string(Module.What) + " is not installed: no " + Module.File + " in " +
                       (folders.empty() ? "any folder" : folders));
}

}  // namespace lyth
