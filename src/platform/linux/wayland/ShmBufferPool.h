// One surface's shared-memory buffers (ARGB8888, premultiplied: the bytes of
// a composed frame as they are). A frame goes into a buffer the compositor
// has released, or into a new one; a buffer it still holds is never written.
// Each buffer's memory is mapped once; its file descriptor is closed at once
// (the compositor keeps its own), so 99 ladybugs hold no descriptors.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "platform.h"
#include "wayland/BufferSlots.h"

namespace dotwander {

class ShmBufferPool {
 public:
  explicit ShmBufferPool(wl_shm* shm) : shm_(shm) {}
  ~ShmBufferPool();
  ShmBufferPool(const ShmBufferPool&) = delete;
  ShmBufferPool& operator=(const ShmBufferPool&) = delete;

  // A buffer holding the frame, to be attached at once (it counts as held
  // by the compositor from now on), or null when no memory could be had.
  wl_buffer* Fill(const FrameImageView& image);
  // The buffer last filled, for attaching it again.
  wl_buffer* Latest() const { return latest_; }
  // The pixels of the buffer last filled (empty when there is none); valid
  // until the next Fill.
  FrameImageView LatestImage() const;

 private:
  struct Buffer {
    ShmBufferPool* pool = nullptr;
    std::size_t slot = 0;
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
  };
  static void OnRelease(void* data, wl_buffer* buffer);
  bool Create(Buffer& buffer, PixelSize size);
  static void Destroy(Buffer& buffer);

  wl_shm* shm_;
  BufferSlots slots_;
  // Stable addresses: each buffer's listener points at its entry.
  std::vector<std::unique_ptr<Buffer>> buffers_;
  wl_buffer* latest_ = nullptr;
  const std::uint8_t* latestMemory_ = nullptr;
  PixelSize latestSize_;
  int latestDensity_ = 1;
  double latestScale_ = 0;
};

// One transparent pixel, for surfaces that only need to be mapped (the
// ladybugs' parents and the probes).
wl_buffer* CreateTransparentPixel(wl_shm* shm);

}  // namespace dotwander
