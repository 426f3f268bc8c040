/*
 * Keeps a surface's frames in reusable shared-memory buffers. BufferSlots decides which slot a
 * frame takes, and the slot number is also the index into buffers_, so entries are emptied but not
 * removed while the pool lives. Fill copies a frame in, and the compositor's release event comes
 * back through OnRelease, which frees the slot or destroys its buffer.
 */
#include "wayland/ShmBufferPool.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>

#include "wayland/ShmBuffer.h"

namespace dotwander {

ShmBufferPool::~ShmBufferPool() {
  for (auto& buffer : buffers_) Destroy(*buffer);
}

void ShmBufferPool::Destroy(Buffer& buffer) {
  if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
  if (buffer.memory) munmap(buffer.memory, buffer.bytes);
  buffer.buffer = nullptr;
  buffer.memory = nullptr;
  buffer.bytes = 0;
}

bool ShmBufferPool::Create(Buffer& buffer, PixelSize size) {
  // Static because libwayland keeps the pointer to the listener, not a copy.
  static constexpr wl_buffer_listener kListener{&ShmBufferPool::OnRelease};
  buffer.buffer =
      CreateShmBuffer(shm_, "dotwander-frame", size, WL_SHM_FORMAT_ARGB8888, &buffer.memory);
  if (!buffer.buffer) return false;
  buffer.bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  wl_buffer_add_listener(buffer.buffer, &kListener, &buffer);
  return true;
}

void ShmBufferPool::OnRelease(void* data, wl_buffer* /*buffer*/) {
  auto& buffer = *static_cast<Buffer*>(data);
  if (buffer.pool->slots_.Release(buffer.slot)) {
    // This comparison has to come before Destroy, which nulls buffer.buffer.
    if (buffer.pool->latest_ == buffer.buffer) buffer.pool->latest_ = nullptr;
    Destroy(buffer);
  }
}

wl_buffer* ShmBufferPool::Fill(const FrameImageView& image) {
  const PixelSize size{image.width, image.height};
  const BufferSlots::Acquired acquired = slots_.Acquire(size);
  for (const std::size_t retired : slots_.TakeRetired()) {
    // A retired buffer may be the one last filled; Latest must not hand it out once destroyed.
    if (buffers_[retired]->buffer == latest_) latest_ = nullptr;
    Destroy(*buffers_[retired]);
  }
  if (acquired.slot >= buffers_.size()) {
    buffers_.push_back(std::make_unique<Buffer>());
    buffers_.back()->pool = this;
    buffers_.back()->slot = acquired.slot;
  }
  Buffer& buffer = *buffers_[acquired.slot];
  // A slot used before can be new again after its buffer was destroyed; its old entry is then
  // filled anew.
  if (acquired.isNew && !Create(buffer, size)) {
    slots_.Abandon(acquired.slot);
    return nullptr;
  }
  // The length is the buffer's, so the image's rows must be contiguous, width * 4 bytes each.
  std::memcpy(buffer.memory, image.pixels, buffer.bytes);
  latest_ = buffer.buffer;
  latestMemory_ = static_cast<const std::uint8_t*>(buffer.memory);
  latestSize_ = size;
  latestDensity_ = image.density;
  latestScale_ = image.scale;
  return buffer.buffer;
}

FrameImageView ShmBufferPool::LatestImage() const {
  // Destroying the latest buffer clears only latest_, so latestMemory_ may point at unmapped
  // memory here.
  if (!latest_) return {};
  FrameImageView latest{latestSize_.width, latestSize_.height, latestMemory_, latestDensity_};
  latest.scale = latestScale_;
  return latest;
}

wl_buffer* CreateTransparentPixel(wl_shm* shm) {
  // A new file reads as zeros: the pixel is transparent without mapping it.
  return CreateShmBuffer(shm, "dotwander-frame", {1, 1}, WL_SHM_FORMAT_ARGB8888);
}

}  // namespace dotwander
