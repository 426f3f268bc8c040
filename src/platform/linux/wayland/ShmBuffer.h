// A wl_buffer over a shared memory file of its own. The file is a new memfd,
// so it reads as zeros until written; its descriptor and the wl_shm pool are
// let go as soon as the buffer exists (the buffer keeps the pool's memory,
// the compositor its own descriptor), so no buffer holds a descriptor.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "platform.h"

namespace dotwander {

// A buffer of `size` in a 4-byte `format` (stride width * 4), its file named
// `name` for whoever lists descriptors. With `mapping`, the memory is also
// mapped for writing there (the caller unmaps width * height * 4 bytes);
// without, it is never mapped in this process. Null when any step fails,
// leaving nothing behind.
wl_buffer* CreateShmBuffer(wl_shm* shm, const char* name, PixelSize size, std::uint32_t format,
                           void** mapping = nullptr);

}  // namespace dotwander
