/*
 * Each step that fails undoes the ones before it, and `*mapping` is written only on success, so a
 * caller's pointer keeps its old value after a failure.
 */
#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace dotwander {

wl_buffer* CreateShmBuffer(wl_shm* shm, const char* name, PixelSize size, std::uint32_t format,
                           void** mapping) {
  // The cast comes first so that the product is computed in size_t; 1920x1080 gives 8,294,400
  // bytes.
  const auto bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* mapped = nullptr;
  if (mapping) {
    mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      close(fd);
      return nullptr;
    }
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, size.width, size.height, size.width * 4, format);
  wl_shm_pool_destroy(pool);
  close(fd);
  if (!mapping) return buffer;
  // Closing the descriptor does not end a mapping, so this path has to unmap it.
  if (!buffer) {
    munmap(mapped, bytes);
    return nullptr;
  }
  *mapping = mapped;
  return buffer;
}

}  // namespace dotwander
