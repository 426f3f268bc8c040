// spritegen: draws Dotwander's sprite set and icon and writes them out.
//
//   spritegen [--sprites DIR] [--icons DIR] [--sheet FILE [--zoom N]]
//
// The output depends on nothing but this program, so running it again
// reproduces the committed files byte for byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "IconFile.h"
#include "SpriteSet.h"
#include "SpriteSheet.h"

namespace {

using dotwander::spritegen::NamedPicture;

// Replaces whatever is at path. Stream errors are sticky, so the one check after close covers a
// failed open, a short write and a failed final flush. Missing directories are not created; the
// open fails and this throws.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Returns the exit status, so main can return the call directly: 2 for a bad command line, against
// 1 for a failure while working.
int Usage() {
  std::fprintf(stderr,
               "usage: spritegen [--sprites DIR] [--icons DIR] [--sheet FILE [--zoom N]]\n"
               "  --sprites DIR  write the 302 sprite PNGs and the 2x and 3x sheets into DIR\n"
               "  --icons DIR    write dotwander-48.png, dotwander-16.png and Dotwander.ico\n"
               "  --sheet FILE   write a contact sheet of all frames\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string spritesDir, iconsDir, sheetPath;
  int zoom = 1;
  for (int i = 1; i < argc; ++i) {
    // An option given last has no value, so it matches no branch and ends in Usage. Values are
    // taken unexamined: "--sprites --icons out" sets spritesDir to "--icons", then fails on "out".
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--sprites") == 0 && hasValue) {
      spritesDir = argv[++i];
    } else if (std::strcmp(argv[i], "--icons") == 0 && hasValue) {
      iconsDir = argv[++i];
    } else if (std::strcmp(argv[i], "--sheet") == 0 && hasValue) {
      sheetPath = argv[++i];
    } else if (std::strcmp(argv[i], "--zoom") == 0 && hasValue) {
      // atoi yields 0 for text without leading digits, so the range check rejects "abc" too, while
      // "3x" passes as 3.
      zoom = std::atoi(argv[++i]);
      if (zoom < 1 || zoom > 8) return Usage();
    } else {
      return Usage();
    }
  }
  // --zoom alone requests no output, so it is refused as well.
  if (spritesDir.empty() && iconsDir.empty() && sheetPath.empty()) return Usage();

  try {
    using namespace dotwander::spritegen;
    if (!spritesDir.empty() || !sheetPath.empty()) {
      // Built once and shared by the sprite files and the contact sheet; an icons-only run skips
      // it.
      const auto set = BuildSpriteSet();
      if (!spritesDir.empty()) {
        for (const auto& [name, entry] : set)
          WriteFile(spritesDir + "/" + name + ".png", entry.png);
        for (const int density : kSheetDensities) {
          WriteFile(spritesDir + "/" + SheetName(density) + ".png",
                    EncodeSheetPng(BuildSpriteSheet(density)));
        }
      }
      if (!sheetPath.empty())
        WriteFile(sheetPath, EncodeSpritePng(MakeContactSheet(set, zoom), PngPurpose::Picture));
    }
    if (!iconsDir.empty()) {
      const RgbaImage large = PaintIcon(48);
      const RgbaImage small = PaintIcon(16);
      WriteFile(iconsDir + "/dotwander-48.png", EncodeSpritePng(large, PngPurpose::Picture));
      WriteFile(iconsDir + "/dotwander-16.png", EncodeSpritePng(small, PngPurpose::Picture));
      WriteFile(iconsDir + "/Dotwander.ico", EncodeIco({large, small}));
    }
  } catch (const std::exception& e) {
    // Files written before the exception stay on disk, so a failed run can leave partial output.
    std::fprintf(stderr, "spritegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
