// Writes every frame image a ladybug can show, composed by the core as the
// program composes it: for both sizes, each of the 150 frames under no
// shade, BLACK1 and BLACK2. Each image is a text line
// "<frame name> <shade> <width> <height>" followed by width * height * 4
// bytes of premultiplied blue, green, red, alpha. The end-to-end tests match
// what the X server shows against these. An argument of 2 or 3 composes the
// images drawn for screens of that scale instead; a fractional scale (1.25,
// 1.5, 1.75, 2.5) the images resampled to it, as a platform that shows
// fractional scales gets them.
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "render/FrameCompositor.h"

int main(int argc, char** argv) {
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (!(scale >= 1.0 && scale <= 3.0)) {
    std::fprintf(stderr, "compose_frames: the scale must be from 1 to 3\n");
    return 2;
  }
#ifdef _WIN32
  // Built for Windows, it runs under Wine for the tests there: bytes out
  // as they are, no "\r\n" for a "\n".
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  using dotwander::ShadeOverlay;
  struct Shade {
    const char* name;
    ShadeOverlay overlay;
  };
  Shade shades[3] = {{"none", {}}, {"black1", {}}, {"black2", {}}};
  shades[1].overlay.Load("black1");
  shades[2].overlay.Load("black2");
  dotwander::FrameCompositor compositor;
  for (const char* suffix : {"", "sml"}) {
    for (const Shade& shade : shades) {
      for (int direction = 1; direction <= 15; ++direction) {
        for (int frame = 1; frame <= 10; ++frame) {
          const std::string name = std::to_string(direction) + "_" + std::to_string(frame) + suffix;
          const dotwander::FrameImageView image =
              compositor.ComposeAtScale(name, shade.overlay, scale);
          std::printf("%s %s %d %d\n", name.c_str(), shade.name, image.width, image.height);
          std::fwrite(image.pixels, 1, static_cast<std::size_t>(image.width) * image.height * 4,
                      stdout);
        }
      }
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
