/*
 * Opens a path without waiting, checks on the descriptor that it is a regular file, and reads it
 * whole within a byte limit. Open stores the descriptor, identity and size only once every check
 * has passed; ReadAll takes that size as a first guess and reads on to the end of the file.
 * Reading starts at the descriptor's current offset, so each ReadAll needs its own Open to see the
 * file from the start.
 */
#include "lyth/platform/graphics/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lyth {

namespace {

const char* KindOf(mode_t Mode) {
  if (S_ISDIR(Mode)) return nullptr;  // the system's own message says it
  if (S_ISFIFO(Mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(Mode)) return "a socket, not a regular file";
  if (S_ISCHR(Mode)) return "a character device, not a regular file";
  if (S_ISBLK(Mode)) return "a block device, not a regular file";
  return "not a regular file";
}

}  // namespace

TRegularFile::~TRegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileTooLarge(std::uint64_t Size, std::size_t MaxBytes) {
  return "file too large (" + std::to_string(Size) + " bytes, more than " +
         std::to_string(MaxBytes) + ")";
}

bool TRegularFile::Open(const std::string& FileName, std::string& Reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (FileName.empty()) {
    Reason = std::strerror(ENOENT);
    return false;
  }
  int fd;
  do {
    // O_NONBLOCK keeps a FIFO without a writer from blocking here, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved at once, because the stat call below may overwrite errno.
    const int error = errno;
    // A socket cannot be opened at all; say what it is rather than the system's "No such device".
    struct stat st {};
    const char* kind = error == ENXIO && ::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                           ? KindOf(st.st_mode)
                           : nullptr;
    Reason = kind ? kind : std::strerror(error);
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, so renaming the path afterwards cannot change which file was
  // checked.
  if (::fstat(fd, &st) != 0) {
    Reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    const char* kind = KindOf(st.st_mode);
    Reason = kind ? kind : std::strerror(EISDIR);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  identity_ = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
  size_ = std::uint64_t(st.st_size);
  return true;
}

bool TRegularFile::ReadAll(std::size_t MaxBytes, std::vector<Byte>& Data, std::string& Reason,
                           std::size_t Leading) {
  Data.clear();
  if (fd_ < 0) {
    Reason = std::strerror(EBADF);
    return false;
  }
  if (size_ > MaxBytes) {
    Reason = FileTooLarge(size_, MaxBytes);
    return false;
  }
  const std::size_t limit = Leading + MaxBytes;
  Data.resize(Leading + std::size_t(size_));
  std::size_t have = Leading;
  for (;;) {
    // One byte past the expected end tells a file that grew.
    if (have == Data.size()) {
      if (Data.size() > limit) {
        Reason = FileTooLarge(Data.size() - Leading, MaxBytes);
        Data.clear();
        Data.shrink_to_fit();
        return false;
      }
      // With size 1000, MaxBytes 1500 and no Leading, a full buffer grows to min(1501, 5096) =
      // 1501 bytes; if byte 1501 is filled too, the next round refuses the file.
      Data.resize(std::min(limit + 1, Data.size() + std::max<std::size_t>(Data.size() / 2, 4096)));
    }
    const ssize_t n = ::read(fd_, Data.data() + have, Data.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // a regular file never says so; a file system that does is refused
        Reason = "the file cannot be read without waiting";
      } else {
        Reason = std::strerror(errno);
      }
      Data.clear();
      return false;
    }
    if (n == 0) break;
    have += std::size_t(n);
  }
  // Cuts the spare room, and also the zero tail left when the file shrank after Open.
  Data.resize(have);
  return true;
}

}  // namespace lyth
