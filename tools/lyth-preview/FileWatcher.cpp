#include "tools/lyth-preview/FileWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "lyth/platform/base/Errors.h"

namespace lyth::preview {

namespace {

constexpr std::uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
// How long the directory stays quiet before a change counts as done.
constexpr int kSettleMs = 30;

std::string DirectoryOf(const std::string& File) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Made absolute first, so that a bare file name also has a parent directory. If resolving links
  // then fails, the absolute path serves as the key.
  fs::path dir = fs::absolute(fs::path(File), error).parent_path();
  const fs::path canonical = fs::weakly_canonical(dir, error);
  return (error ? dir : canonical).string();
}

std::string NameOf(const std::string& File) {
  return std::filesystem::path(File).filename().string();
}

}  // namespace

TFileWatcher::TFileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw EPlatformError(std::string("cannot watch files: ") + std::strerror(errno));
}

TFileWatcher::~TFileWatcher() {
  close(fd_);
}

void TFileWatcher::Watch(const std::vector<std::string>& Files) {
  files_.clear();
  for (const std::string& file : Files) {
    const std::string dir = DirectoryOf(file);
    files_.insert(dir + '/' + NameOf(file));
    bool known = false;
    for (const auto& [wd, watched] : directories_) known |= watched == dir;
    if (known) continue;
    // A folder that cannot be watched (a picture named in a folder that does not exist) is left
    // out: the form's error says what is wrong with the picture, and the form's own folder is
    // watched for the next edit.
    const int wd = inotify_add_watch(fd_, dir.c_str(), kEvents | IN_ONLYDIR);
    if (wd >= 0) directories_[wd] = dir;
  }
}

bool TFileWatcher::ReadEvents(int TimeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, TimeoutMs) <= 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  // Reads until the queue is empty; the descriptor is non-blocking, so the last read fails instead
  // of waiting.
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length, as the name's padded size is part of each.
      at += ssize_t(sizeof(inotify_event) + event->len);
      const auto dir = directories_.find(event->wd);
      // An event without a name concerns no file inside the directory.
      if (dir == directories_.end() || event->len == 0) continue;
      changed |= files_.count(dir->second + '/' + event->name) > 0;
    }
  }
  return changed;
}

bool TFileWatcher::Changed(int TimeoutMs) {
  if (!ReadEvents(TimeoutMs)) return false;
  // Each further change to a watched file starts a new wait of kSettleMs; the first call that
  // reports none ends the loop.
  while (ReadEvents(kSettleMs)) {
  }
  return true;
}

}  // namespace lyth::preview
