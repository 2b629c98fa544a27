// Devices for tests of how files are written, chosen so that a writer that wrongly removes or
// replaces its target cannot take anything from the machine.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace lyth::test {

// A path that acts as Device (e.g. "/dev/full", "/dev/null"). Run as root, who could remove the
// real one, a device node of the same kind made in Dir, the test's own scratch folder, under the
// device's own name; otherwise Device itself, which only root could remove. Empty when neither
// can be had (no such device, or root on a file system that allows no devices).
inline std::string ScratchDevice(const std::string& Dir, const std::string& Device) {
  struct stat st {};
  if (::stat(Device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  if (::geteuid() != 0) return Device;
  const std::string own = Dir + "/" + Device.substr(Device.rfind('/') + 1);
  if (::mknod(own.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) return {};
  const int fd = ::open(own.c_str(), O_WRONLY);
  if (fd < 0) {
    ::unlink(own.c_str());
    return {};
  }
  ::close(fd);
  return own;
}

}  // namespace lyth::test
