/*
 * Keeps shared-memory frame buffers for a Wayland compositor and reuses them between frames. Fill
 * asks slots_ for a slot, frees the retired buffers, creates a buffer if the slot is new and
 * copies the pixels in. OnRelease is called when the compositor lets go of a buffer, and may
 * destroy it. Both clear latest_ before they destroy the buffer it names, which keeps LatestImage
 * from handing out unmapped memory.
 */
#include "ShmBufferPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace dotwander {
namespace {

// A mapped, shared memory file of `bytes` and its wl_shm pool's buffer.
wl_buffer* MakeBuffer(wl_shm* shm, PixelSize size, void** memory) {
  // Four bytes per pixel: 100 x 50 takes 20,000 bytes. The cast comes first so that the product is
  // worked out in size_t.
  const auto bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  const int fd = memfd_create("dotwander-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, size.width * 4,
                                                WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory; neither the pool object nor our
  // descriptor is needed any more.
  wl_shm_pool_destroy(pool);
  close(fd);
  *memory = mapped;
  return buffer;
}

}  // namespace

ShmBufferPool::~ShmBufferPool() {
  for (auto& buffer : buffers_) Destroy(*buffer);
}

// The null tests and the resetting let it run on a buffer that was never created or is already
// destroyed.
void ShmBufferPool::Destroy(Buffer& buffer) {
  if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
  if (buffer.memory) munmap(buffer.memory, buffer.bytes);
  buffer.buffer = nullptr;
  buffer.memory = nullptr;
  buffer.bytes = 0;
}

bool ShmBufferPool::Create(Buffer& buffer, PixelSize size) {
  static constexpr wl_buffer_listener kListener{&ShmBufferPool::OnRelease};
  buffer.buffer = MakeBuffer(shm_, size, &buffer.memory);
  if (!buffer.buffer) return false;
  buffer.bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  // The listener keeps the Buffer's address, so a Buffer must not move; buffers_ holds each
  // through a unique_ptr, and growing the vector leaves them in place.
  wl_buffer_add_listener(buffer.buffer, &kListener, &buffer);
  return true;
}

void ShmBufferPool::OnRelease(void* data, wl_buffer* /*buffer*/) {
  auto& buffer = *static_cast<Buffer*>(data);
  if (buffer.pool->slots_.Release(buffer.slot)) {
    if (buffer.pool->latest_ == buffer.buffer) buffer.pool->latest_ = nullptr;
    Destroy(buffer);
  }
}

wl_buffer* ShmBufferPool::Fill(const FrameImageView& image) {
  const PixelSize size{image.width, image.height};
  const BufferSlots::Acquired acquired = slots_.Acquire(size);
  for (const std::size_t retired : slots_.TakeRetired()) {
    if (buffers_[retired]->buffer == latest_) latest_ = nullptr;
    Destroy(*buffers_[retired]);
  }
  // New slots must be numbered without gaps: one entry is added, and it has to be the one at
  // acquired.slot.
  if (acquired.slot >= buffers_.size()) {
    buffers_.push_back(std::make_unique<Buffer>());
    buffers_.back()->pool = this;
    buffers_.back()->slot = acquired.slot;
  }
  Buffer& buffer = *buffers_[acquired.slot];
  if (acquired.isNew && !Create(buffer, size)) {
    slots_.Abandon(acquired.slot);
    return nullptr;
  }
  // One copy takes the whole frame, so the image's rows must be packed at width * 4 bytes like the
  // buffer's.
  std::memcpy(buffer.memory, image.pixels, buffer.bytes);
  latest_ = buffer.buffer;
  latestMemory_ = static_cast<const std::uint8_t*>(buffer.memory);
  latestSize_ = size;
  return buffer.buffer;
}

FrameImageView ShmBufferPool::LatestImage() const {
  if (!latest_) return {};
  return {latestSize_.width, latestSize_.height, latestMemory_};
}

wl_buffer* CreateTransparentPixel(wl_shm* shm) {
  void* memory = nullptr;
  wl_buffer* buffer = MakeBuffer(shm, {1, 1}, &memory);
  if (!buffer) return nullptr;
  std::memset(memory, 0, 4);
  // The compositor reads the pixel from its own mapping; ours is not needed.
  munmap(memory, 4);
  return buffer;
}

}  // namespace dotwander
