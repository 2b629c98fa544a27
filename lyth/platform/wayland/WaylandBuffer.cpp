/*
 * Backs one wl_buffer with an anonymous memory file mapped here and shared with the compositor, so
 * pixels written through the mapping need no copying. SetBusy marks the buffer as taken, and the
 * compositor's release event clears that mark and then runs the owner's hook.
 */
#include "lyth/platform/wayland/WaylandBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lyth/platform/base/Errors.h"

#include <wayland-client.h>

namespace lyth::wayland {

namespace {
const wl_buffer_listener kBufferListener = {&TWaylandBuffer::OnRelease};
}  // namespace

TWaylandBuffer::TWaylandBuffer(wl_shm* shm, int width, int height, std::uint32_t format)
    : width_(width), height_(height), format_(format) {
  bytes_ = std::size_t(width) * std::size_t(height) * 4;
  const int fd = memfd_create("lyth-wayland-buffer", MFD_CLOEXEC);
  if (fd < 0) throw EPlatformError(std::string("cannot make a window buffer: ") + strerror(errno));
  if (ftruncate(fd, off_t(bytes_)) != 0) {
    // close may overwrite errno, so it is saved for the message.
    const int e = errno;
    close(fd);
    throw EPlatformError(std::string("cannot make a window buffer: ") + strerror(e));
  }
  // A zero width or height ends here: mmap refuses a length of 0, and the constructor throws.
  void* map = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    const int e = errno;
    close(fd);
    throw EPlatformError(std::string("cannot map a window buffer: ") + strerror(e));
  }
  pixels_ = static_cast<std::uint8_t*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes_));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, format);
  wl_shm_pool_destroy(pool);
  // libwayland duplicated the descriptor for the request, and the mapping outlives it too.
  close(fd);
  wl_buffer_add_listener(buffer_, &kBufferListener, this);
}

TWaylandBuffer::~TWaylandBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (pixels_) munmap(pixels_, bytes_);
}

void TWaylandBuffer::OnRelease(void* data, wl_buffer*) {
  auto* self = static_cast<TWaylandBuffer*>(data);
  self->busy_ = false;
  // Called after busy_ is cleared, so the hook already finds the buffer free.
  if (self->Released) self->Released(self->ReleasedData);
}

}  // namespace lyth::wayland
