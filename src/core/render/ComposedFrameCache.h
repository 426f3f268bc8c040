// Composed images of the sprite set's frames, kept for reuse. A ladybug
// shows the same few hundred frames under one of a few shades for as long
// as it lives, and composing one afresh (inflate, unfilter, shade,
// premultiply) was over half the program's CPU time on each tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Geometry.h"

namespace dotwander {

class ComposedFrameCache {
 public:
  // Stops storing images once they would take more than `byteLimit` bytes;
  // what it holds stays valid for the cache's life.
  explicit ComposedFrameCache(std::size_t byteLimit);
  ComposedFrameCache(const ComposedFrameCache&) = delete;
  ComposedFrameCache& operator=(const ComposedFrameCache&) = delete;

  // The stored image of the frame whose file starts at `frame` under the
  // shade whose file starts at `shade` (null: no shade). Both are the
  // sprite set's bytes, which live as long as the program.
  std::optional<FrameImageView> Find(const std::uint8_t* frame, const std::uint8_t* shade) const;
  // Keeps a copy of `image` for Find if the limit allows it.
  void Store(const std::uint8_t* frame, const std::uint8_t* shade, const FrameImageView& image);

  std::size_t StoredBytes() const { return storedBytes_; }

 private:
  struct Image {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
  };
  struct Key {
    const std::uint8_t* frame;
    const std::uint8_t* shade;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  std::size_t byteLimit_;
  std::size_t storedBytes_ = 0;
  std::unordered_map<Key, Image, KeyHash> images_;
};

}  // namespace dotwander
