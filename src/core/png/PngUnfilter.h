// Undoes the PNG row filters in place. A frame's worth of rows is undone on
// every walking tick, so each filter type and pixel width has its own loop
// with no branch per byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dotwander {

// `data` holds `rows` rows of one filter-type byte followed by `rowBytes`
// sample bytes; each row's samples are unfiltered in place, top to bottom.
// `bytesPerPixel` is 1 to 4. Returns the index of the first row whose filter
// type is unknown (its samples and those below stay filtered), or -1.
long UnfilterRows(std::uint8_t* data, std::size_t rowBytes, std::size_t rows, int bytesPerPixel);

}  // namespace dotwander
