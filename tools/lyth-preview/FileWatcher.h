// Notice of changed files through inotify: the directories of the watched files are watched, so
// that a file an editor replaces (writes a new one and renames it over the old) is still seen.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lyth::preview {

class TFileWatcher {
 public:
  // Raises EPlatformError when inotify is not available.
  TFileWatcher();
  ~TFileWatcher();
  TFileWatcher(const TFileWatcher&) = delete;
  TFileWatcher& operator=(const TFileWatcher&) = delete;

  // The files that count from now on (those of earlier calls no longer do). A file need not
  // exist yet; one whose directory cannot be watched (missing, not a directory) is not seen.
  void Watch(const std::vector<std::string>& Files);
  // Waits up to TimeoutMs for a watched file to be written, created, replaced or removed. After
  // such a change it goes on reading until the directory has been quiet for a moment, so that
  // an editor's several steps count once. True when a watched file changed.
  bool Changed(int TimeoutMs);

 private:
  bool ReadEvents(int TimeoutMs);

  int fd_ = -1;
  std::map<int, std::string> directories_;  // watch descriptor -> directory
  std::set<std::string> files_;             // directory + '/' + name
};

}  // namespace lyth::preview
