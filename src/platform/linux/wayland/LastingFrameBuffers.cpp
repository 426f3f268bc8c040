/*
 * Writes each lasting frame into shared memory on first request and hands out the same buffer
 * afterwards, remembered in buffers_ by lasting index. Make asks carver_ for a place, opens a file
 * and pool if the place is not in current_, writes the pixels and creates the buffer. Only
 * current_ stays open between calls.
 */
#include "wayland/LastingFrameBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace dotwander {
namespace {

// A slab holds about 160 frames of 1x, 40 of 2x or 18 of 3x.
constexpr std::size_t kSlabBytes = std::size_t{1} << 20;

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, std::size_t offset) {
  while (count > 0) {
    const ssize_t written = pwrite(fd, bytes, count, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // A write may be partial, so the loop goes on from where it stopped; zero bytes written counts
    // as failure, as it could otherwise loop forever.
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

LastingFrameBuffers::LastingFrameBuffers(wl_shm* shm) : shm_(shm), carver_(kSlabBytes) {}

LastingFrameBuffers::~LastingFrameBuffers() {
  for (const Entry& entry : buffers_) {
    if (entry.buffer) wl_buffer_destroy(entry.buffer);
  }
  Close(current_);
}

bool LastingFrameBuffers::Open(Slab& slab, wl_shm* shm, std::size_t bytes) {
  // The protocol passes a pool's size as a signed 32-bit number.
  if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  slab.fd = memfd_create("dotwander-kept-frames", MFD_CLOEXEC);
  if (slab.fd < 0) return false;
  if (ftruncate(slab.fd, static_cast<off_t>(bytes)) != 0) {
    Close(slab);
    return false;
  }
  slab.pool = wl_shm_create_pool(shm, slab.fd, static_cast<std::int32_t>(bytes));
  if (!slab.pool) {
    Close(slab);
    return false;
  }
  return true;
}

void LastingFrameBuffers::Close(Slab& slab) {
  // The buffers made from the pool keep its memory; the compositor keeps
  // its own mapping of the file.
  if (slab.pool) wl_shm_pool_destroy(slab.pool);
  if (slab.fd >= 0) close(slab.fd);
  // Back to -1 and null, so closing a slab again, or one never opened, does nothing; Make relies
  // on this for `made`.
  slab = {};
}

wl_buffer* LastingFrameBuffers::BufferOf(const FrameImageView& image) {
  // Indices may arrive in any order: asking for 5 first makes entries 0 to 5, with 0 to 4 still
  // untried.
  if (image.lastingIndex >= buffers_.size()) buffers_.resize(image.lastingIndex + std::size_t{1});
  Entry& entry = buffers_[image.lastingIndex];
  if (!entry.tried) {
    entry.tried = true;
    entry.buffer = Make(image);
  }
  return entry.buffer;
}

wl_buffer* LastingFrameBuffers::Make(const FrameImageView& image) {
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return nullptr;
  // Four bytes a pixel, so 64 by 64 takes 16384; the cast comes first so that the product is not
  // computed in int.
  const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
  const SlabCarver::Place place = carver_.Next(bytes);
  Slab made;
  if (place.where != SlabCarver::Where::CurrentSlab && !Open(made, shm_, place.slabBytes)) {
    return nullptr;
  }
  Slab& slab = place.where == SlabCarver::Where::CurrentSlab ? current_ : made;
  if (!WriteAll(slab.fd, image.pixels, bytes, place.offset)) {
    Close(made);
    return nullptr;
  }
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(slab.pool, static_cast<std::int32_t>(place.offset), image.width,
                                image.height, image.width * 4, WL_SHM_FORMAT_ARGB8888);
  if (!buffer) {
    Close(made);
    return nullptr;
  }
  // The place is taken only once the buffer exists; the failures above return without claiming it.
  carver_.Take(place, bytes);
  if (place.where == SlabCarver::Where::NewSlab) {
    // The slab before is full: its file and pool are let go.
    Close(current_);
    // A plain copy hands the file and pool over to current_, so `made` must not be closed on this
    // path.
    current_ = made;
  } else {
    Close(made);  // a frame alone in its slab: nothing more goes there
  }
  return buffer;
}

}  // namespace dotwander
