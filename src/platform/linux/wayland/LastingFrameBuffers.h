// The kept frames' buffers on one Wayland connection. A kept frame's pixels
// never change, so its bytes are written into shared memory once and one
// wl_buffer serves every ladybug that shows it, on every step: nothing is
// copied per ladybug, and since the buffer is never written again the
// compositor's release of it means nothing. The buffers live as long as
// the connection; the core keeps only so many frames, so they are few.
//
// The bytes go into the slabs' files with pwrite and are never mapped here:
// only the compositor maps them, so the frames do not count a second time
// in this process's resident memory.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"
#include "wayland/SlabCarver.h"

namespace dotwander {

class LastingFrameBuffers {
 public:
  explicit LastingFrameBuffers(wl_shm* shm);
  ~LastingFrameBuffers();
  LastingFrameBuffers(const LastingFrameBuffers&) = delete;
  LastingFrameBuffers& operator=(const LastingFrameBuffers&) = delete;

  // The buffer holding this lasting frame, made when first asked for. Null
  // when no shared memory could be had for it, then and from then on: the
  // caller shows the frame from buffers of its own.
  wl_buffer* BufferOf(const FrameImageView& image);

 private:
  // A frame's buffer, or why there is none.
  struct Entry {
    bool tried = false;  // a frame that found no memory once is not tried again
    wl_buffer* buffer = nullptr;
  };
  // A slab's file and its pool, kept open while buffers may still be
  // carved out of it.
  struct Slab {
    int fd = -1;
    wl_shm_pool* pool = nullptr;
  };
  wl_buffer* Make(const FrameImageView& image);
  static bool Open(Slab& slab, wl_shm* shm, std::size_t bytes);
  static void Close(Slab& slab);

  wl_shm* shm_;
  SlabCarver carver_;
  Slab current_;
  std::vector<Entry> buffers_;  // by the frames' lasting index
};

}  // namespace dotwander
