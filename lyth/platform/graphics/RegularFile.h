/// @file
/// A picture file opened for reading the way a file named by someone else's text should be: only
/// a regular file is read, what it is comes from fstat before any read, and the read is bounded.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lyth/platform/base/Types.h"

namespace lyth {

/// Which file a path names (the same file under two names has one identity).
struct TFileIdentity {
  std::uint64_t Device = 0;  ///< the file system's device
  std::uint64_t Inode = 0;   ///< the file's number on it
  /// Identities in a fixed order, for maps.
  auto operator<=>(const TFileIdentity&) const = default;
};

/// A regular file open for reading; closed with the object.
class TRegularFile {
 public:
  TRegularFile() = default;
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;

  /// Opens FileName without blocking (a FIFO without a writer, a device that would wait) and
  /// refuses anything fstat does not call a regular file: false with the reason ("Is a
  /// directory", "a FIFO, not a regular file", the system's message).
  bool Open(const std::string& FileName, std::string& Reason);
  /// The open file's identity.
  TFileIdentity Identity() const { return identity_; }
  /// The open file's size when it was opened, in bytes.
  std::uint64_t Size() const { return size_; }
  /// Reads the whole file into Data: false with the reason for a file larger than MaxBytes
  /// (refused before reading, and the read stops there should the file grow meanwhile) and for a
  /// failing read. With Leading, Data starts with that many zero bytes (room for a header of the
  /// caller's) and the file's bytes follow them.
  bool ReadAll(std::size_t MaxBytes, std::vector<Byte>& Data, std::string& Reason,
               std::size_t Leading = 0);

 private:
  int fd_ = -1;
  TFileIdentity identity_;
  std::uint64_t size_ = 0;
};

/// "file too large (N bytes, more than M)" and the like, shared by the readers' messages.
std::string FileTooLarge(std::uint64_t Size, std::size_t MaxBytes);

}  // namespace lyth
