#include "lyth/platform/graphics/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace lyth {
namespace {

std::string SystemMessage(int Error) {
  return std::strerror(Error);
}

// Closes on every path out; Close reports the close's own error.
class TFd {
 public:
  explicit TFd(int Fd) : fd_(Fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // 0 when closed cleanly, else the errno of the close.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens without waiting for the other end of a pipe, then reads or writes blocking.
int OpenNow(const std::string& FileName, int Flags) {
  int fd;
  do {
    fd = ::open(FileName.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

// Writes everything; 0 or the errno of the failing write.
int WriteAll(int Fd, const Byte* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t n = ::write(Fd, Data, Size > std::size_t(SSIZE_MAX) ? SSIZE_MAX : Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    Data += n;
    Size -= std::size_t(n);
  }
  return 0;
}

// A pipe, device or socket: written where it is, never removed.
bool WriteInPlace(const std::string& FileName, const Byte* Data, std::size_t Size,
                  std::string& Reason) {
  const int fd = OpenNow(FileName, O_WRONLY);
  if (fd < 0) {
    Reason = errno == ENXIO ? "a pipe that nobody reads" : SystemMessage(errno);
    return false;
  }
  TFd file(fd);
  if (const int error = WriteAll(fd, Data, Size)) {
    Reason = SystemMessage(error);
    return false;
  }
  if (const int error = file.Close()) {
    Reason = SystemMessage(error);
    return false;
  }
  return true;
}

std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return Path.substr(0, slash);
}

std::string LeafOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// Makes a new file beside Target, named after it and hidden; -1 with errno on failure.
// A new hidden name beside Target, named after it.
std::string TemporaryName(const std::string& Target) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "%08x%08x.tmp", random(), random());
  return FolderOf(Target) + "/." + LeafOf(Target) + "." + suffix;
}

int CreateTemporary(const std::string& Target, std::string& TempName) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    TempName = TemporaryName(Target);
    int fd;
    do {
      fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool ReadWholeFile(const std::string& FileName, std::size_t MaxBytes, std::vector<Byte>& Data,
                   std::string& Reason) {
  Data.clear();
  const int fd = OpenNow(FileName, O_RDONLY);
  if (fd < 0) {
    Reason = SystemMessage(errno);
    return false;
  }
  TFd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Reason = SystemMessage(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Reason = SystemMessage(EISDIR);
    return false;
  }
  const auto tooLarge = [&] {
    Reason = "file too large (more than " + std::to_string(MaxBytes) + " bytes)";
    Data.clear();
    Data.shrink_to_fit();
    return false;
  };
  if (S_ISREG(st.st_mode)) {
    if (std::uint64_t(st.st_size) > MaxBytes) return tooLarge();
    Data.reserve(std::size_t(st.st_size));
  }
  Byte chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Reason = SystemMessage(errno);
      Data.clear();
      return false;
    }
    if (n == 0) break;
    if (std::size_t(n) > MaxBytes - Data.size()) return tooLarge();
    Data.insert(Data.end(), chunk, chunk + n);
  }
  if (const int error = file.Close()) {
    Reason = SystemMessage(error);
    Data.clear();
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size,
                    std::string& Reason) {
  const Byte* bytes = static_cast<const Byte*>(Data);
  if (FileName.empty()) {
    Reason = SystemMessage(ENOENT);
    return false;
  }
  std::string target = FileName;
  struct stat st {};
  const bool exists = ::stat(FileName.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    Reason = SystemMessage(errno);
    return false;
  }
  struct stat link {};
  if (!exists && ::lstat(FileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    Reason = "a symbolic link to a missing file";
    return false;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      Reason = SystemMessage(EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) return WriteInPlace(FileName, bytes, Size, Reason);
    // Through symbolic links to the file itself, so that the links stay.
    if (char* real = ::realpath(FileName.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }

  // An unnamed file in the target's folder where the file system has them, so that a program
  // killed while it writes leaves nothing behind; else a hidden one named after the target. The
  // unnamed file is given its name through /proc/self/fd, so it is used only where that exists
  // (a container or chroot may have no /proc).
  std::string temp;
  int fd = -1;
  if (::access("/proc/self/fd", X_OK) == 0) {
    do {
      fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
  }
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = CreateTemporary(target, temp);
  if (fd < 0) {
    Reason = "cannot make a temporary file in " + FolderOf(target) + ": " + SystemMessage(errno);
    return false;
  }
  TFd file(fd);
  int error = 0;
  if (exists) {
    // The new content keeps the old file's permissions and, where allowed, its owner.
    if (::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (!error && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
      (void)!::fchown(fd, st.st_uid, st.st_gid);
  }
  if (!error) error = WriteAll(fd, bytes, Size);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error && unnamed) {
    // Named only now: the target itself when there is none yet, else a hidden name that
    // replaces the target at once.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&](const std::string& Name) {
      return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (!exists) {
      if (link(target)) {
        if (const int closeError = file.Close()) {
          ::unlink(target.c_str());
          Reason = SystemMessage(closeError);
          return false;
        }
        return true;
      }
      if (errno != EEXIST) error = errno;  // made by someone else meanwhile: replaced below
    }
    for (int attempt = 0; !error && attempt < 32; ++attempt) {
      temp = TemporaryName(target);
      if (link(temp)) break;
      temp.clear();
      if (errno != EEXIST) error = errno;
    }
    if (!error && temp.empty()) error = EEXIST;
  }
  const int closeError = file.Close();
  if (!error) error = closeError;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    if (!temp.empty()) ::unlink(temp.c_str());
    Reason = SystemMessage(error);
    return false;
  }
  return true;
}

}  // namespace lyth
