// A wl_shm buffer of one window: a memory file shared with the compositor, 4 bytes a pixel, and
// whether the compositor still reads it (between attach and release).
#pragma once

#include <cstdint>

#include "lyth/platform/base/Types.h"

struct wl_buffer;
struct wl_shm;

namespace lyth::wayland {

class TWaylandBuffer {
 public:
  // Format: WL_SHM_FORMAT_XRGB8888 or WL_SHM_FORMAT_ARGB8888. Throws EPlatformError when the
  // memory cannot be had.
  TWaylandBuffer(wl_shm* shm, int width, int height, std::uint32_t format);
  ~TWaylandBuffer();
  TWaylandBuffer(const TWaylandBuffer&) = delete;
  TWaylandBuffer& operator=(const TWaylandBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  std::uint8_t* Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t Format() const { return format_; }
  int Stride() const { return width_ * 4; }
  // Attached and not yet released by the compositor.
  bool Busy() const { return busy_; }
  void SetBusy() { busy_ = true; }
  // What changed since these pixels were last written (client coordinates).
  TRect Stale;
  // Called when the compositor releases the buffer.
  void (*Released)(void* data) = nullptr;
  void* ReleasedData = nullptr;

  // The compositor's wl_buffer.release.
  static void OnRelease(void* data, wl_buffer* buffer);

 private:
  wl_buffer* buffer_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_, height_;
  std::uint32_t format_;
  bool busy_ = false;
};

}  // namespace lyth::wayland
