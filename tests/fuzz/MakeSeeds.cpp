// Writes small PNG files of every colour type, filter type and chunk layout
// into the directory given, as seeds for the fuzzer.
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "core/png/PngTestSupport.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds DIRECTORY\n";
    return 2;
  }
  using namespace dotwander::pngwrite;
  using dotwander::pngtest::RandomImage;
  std::mt19937 random(1);
  int count = 0;
  for (int colorType : {0, 2, 3, 4, 6}) {
    for (std::uint8_t filter : {0, 1, 2, 3, 4, 5}) {
      Image image = RandomImage(random, 1 + static_cast<int>(random() % 12),
                                1 + static_cast<int>(random() % 12), colorType);
      image.filters = {filter};
      image.imageDataChunks = 1 + filter % 3;
      const Bytes file = EncodePng(image);
      std::ofstream(std::string(argv[1]) + "/seed-" + std::to_string(count++) + ".png",
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()),
                 static_cast<std::streamsize>(file.size()));
    }
  }
  return 0;
}
