// Times, over the real sprite set, what a ladybug's redraw costs: our PNG
// decode, libspng's decode of the same files, zlib's bare inflate of their
// image data (the floor any decoder stands on), and the whole composition.
// Each iteration handles the next of the 300 frames, in turn.
//
// Every benchmark but "kept" runs twice: on the set as committed
// ("stored": unfiltered rows in deflate's stored blocks, which the program
// decodes when it first shows them) and on the same pictures made as small
// as PNG allows ("best": rows filtered by the least sum of absolute values,
// then zlib's best level), where inflating and unfiltering cost most and
// the decoder's own overhead shows against a demanding floor. "decode"
// checks the CRCs and the zlib checksum, as for any file; "composition" is
// a frame's first redraw under a shade, which checks the frame only the
// first time it is shown; "kept" is every later redraw of it, which the
// compositor answers from the frames it keeps.
//
// "density/compose/Nx" composes the set's frames at density N with nothing
// kept (1x decodes its PNG files; 2x and 3x take the decoded sheet's
// pictures), "density/kept/Nx" answers them from the kept images, and
// "density/sheet/Nx" decodes a whole sheet, which the program does once.
// Before the table it prints what the kept images and the sheets take when
// every frame was shown under every shade at each density.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bench/frame_bench --benchmark_repetitions=20
//         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
//
// On a shared machine the repetitions are interleaved so that every
// benchmark meets the same disturbances, and the ratios use the fastest
// repetition of each, the one least disturbed.
#include <benchmark/benchmark.h>
#include <spng.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "png/PngChunks.h"
#include "png/PngDecoder.h"
#include "pngwrite/PngWriter.h"
#include "render/DenseSpriteSheet.h"
#include "render/FrameCompositor.h"
#include "render/SpriteSet.h"

namespace {

using dotwander::PngDecoder;
using dotwander::ReadBigEndian32;

struct Frame {
  std::string name;
  std::span<const std::uint8_t> file;
  std::vector<std::uint8_t> imageData;  // the IDAT chunks' data, joined
  std::size_t inflatedBytes = 0;        // height * (1 + width * 4)
  std::vector<std::uint8_t> ownFile;    // `file`'s bytes when made here
};

enum class FrameSet { Stored, Best };

Frame ReadFrame(const std::string& name, std::span<const std::uint8_t> file) {
  Frame frame{name, file, {}, 0, {}};
  for (std::size_t at = 8; at + 12 <= frame.file.size();) {
    const std::uint8_t* chunk = frame.file.data() + at;
    const std::uint32_t length = ReadBigEndian32(chunk);
    const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
    if (type == "IHDR") {
      frame.inflatedBytes = std::size_t{ReadBigEndian32(chunk + 12)} *
                            (1 + 4 * std::size_t{ReadBigEndian32(chunk + 8)});
    } else if (type == "IDAT") {
      frame.imageData.insert(frame.imageData.end(), chunk + 8, chunk + 8 + length);
    }
    at += 12 + std::size_t{length};
  }
  return frame;
}

// The committed frame's pictures written again as small as PNG allows:
// rows filtered by the least sum of absolute values, zlib's best level.
Frame Recompressed(const Frame& stored) {
  PngDecoder png;
  png.Load(stored.file);
  dotwander::pngwrite::Image image;
  image.width = png.Width();
  image.height = png.Height();
  image.colorType = 6;
  for (int y = 0; y < png.Height(); ++y) {
    image.samples.insert(image.samples.end(), png.Row(y).begin(), png.Row(y).end());
  }
  image.filters = {dotwander::pngwrite::kBestFilter};
  image.compressionLevel = Z_BEST_COMPRESSION;
  std::vector<std::uint8_t> file = dotwander::pngwrite::EncodePng(image);
  Frame frame = ReadFrame(stored.name, file);
  frame.ownFile = std::move(file);
  frame.file = frame.ownFile;  // a vector's buffer stays put when the vector moves
  return frame;
}

const std::vector<Frame>& Frames(FrameSet set) {
  static const std::vector<Frame> stored = [] {
    std::vector<Frame> all;
    for (const char* suffix : {"", "sml"}) {
      for (int direction = 1; direction <= 15; ++direction) {
        for (int number = 1; number <= 10; ++number) {
          const std::string name =
              std::to_string(direction) + "_" + std::to_string(number) + suffix;
          all.push_back(ReadFrame(name, dotwander::FindSprite(name)));
        }
      }
    }
    return all;
  }();
  static const std::vector<Frame> best = [] {
    std::vector<Frame> all;
    for (const Frame& frame : stored) all.push_back(Recompressed(frame));
    return all;
  }();
  return set == FrameSet::Stored ? stored : best;
}

void Decode(benchmark::State& state, FrameSet set) {
  const std::vector<Frame>& frames = Frames(set);
  PngDecoder png;
  std::size_t i = 0;
  for (auto _ : state) {
    png.Load(frames[i].file);
    benchmark::DoNotOptimize(png.Row(0).data());
    i = (i + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void Spng(benchmark::State& state, FrameSet set) {
  const std::vector<Frame>& frames = Frames(set);
  std::vector<std::uint8_t> out(40 * 40 * 4);
  std::size_t i = 0;
  for (auto _ : state) {
    const Frame& frame = frames[i];
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, frame.file.data(), frame.file.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
    if (size > out.size() || spng_decode_image(ctx, out.data(), size, SPNG_FMT_PNG, 0) != 0) {
      state.SkipWithError("libspng failed");
    }
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void Inflate(benchmark::State& state, FrameSet set) {
  const std::vector<Frame>& frames = Frames(set);
  z_stream stream{};
  inflateInit(&stream);
  std::vector<std::uint8_t> out(40 * 41 * 4);
  std::size_t i = 0;
  for (auto _ : state) {
    const Frame& frame = frames[i];
    inflateReset(&stream);
    stream.next_in = const_cast<Bytef*>(frame.imageData.data());
    stream.avail_in = static_cast<uInt>(frame.imageData.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(frame.inflatedBytes);
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % frames.size();
  }
  inflateEnd(&stream);
  state.SetItemsProcessed(state.iterations());
}

// A third of the ladybugs each have no shade, BLACK1 or BLACK2. As on a
// redraw, each frame's checksums are checked the first time only.
void Composition(benchmark::State& state, FrameSet set) {
  const std::vector<Frame>& frames = Frames(set);
  dotwander::ShadeOverlay shades[3];
  shades[1].Load("black1");
  shades[2].Load("black2");
  dotwander::FrameCompositor compositor;
  std::size_t i = 0;
  bool allChecked = false;
  for (auto _ : state) {
    const dotwander::FrameImageView view = compositor.ComposePng(
        frames[i].file, shades[i % 3],
        allChecked ? dotwander::PngChecksums::Skip : dotwander::PngChecksums::Verify);
    benchmark::DoNotOptimize(view.pixels);
    i = (i + 1) % frames.size();
    allChecked = allChecked || i == 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The redraw path as the program takes it once every frame was shown under
// every shade: the sprite set's frames by name, from the kept images.
void Kept(benchmark::State& state) {
  const std::vector<Frame>& frames = Frames(FrameSet::Stored);
  dotwander::ShadeOverlay shades[3];
  shades[1].Load("black1");
  shades[2].Load("black2");
  dotwander::FrameCompositor compositor;
  std::size_t i = 0;
  for (auto _ : state) {
    const dotwander::FrameImageView view = compositor.Compose(frames[i / 3].name, shades[i % 3]);
    benchmark::DoNotOptimize(view.pixels);
    i = (i + 1) % (3 * frames.size());
  }
  state.SetItemsProcessed(state.iterations());
}

// Every frame name of the set, big and small.
const std::vector<std::string>& FrameNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const Frame& frame : Frames(FrameSet::Stored)) all.push_back(frame.name);
    return all;
  }();
  return names;
}

struct Shades {
  Shades() {
    of[1].Load("black1");
    of[2].Load("black2");
  }
  dotwander::ShadeOverlay of[3];
};

// Composes frame after frame under the three shades in turn at `density`,
// with nothing kept (`kept` false) or from the kept images once warm.
void AtDensity(benchmark::State& state, int density, bool kept) {
  const std::vector<std::string>& names = FrameNames();
  const Shades shades;
  dotwander::FrameCompositor compositor(kept ? dotwander::FrameCompositor::kDefaultCacheBytes : 0);
  // The sheet decoded and every frame checked once, as in a running program.
  for (std::size_t i = 0; i < 3 * names.size(); ++i) {
    compositor.Compose(names[i / 3], shades.of[i % 3], density);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const dotwander::FrameImageView view =
        compositor.Compose(names[i / 3], shades.of[i % 3], density);
    benchmark::DoNotOptimize(view.pixels);
    i = (i + 1) % (3 * names.size());
  }
  state.SetItemsProcessed(state.iterations());
}

void SheetDecode(benchmark::State& state, int density) {
  const std::span<const std::uint8_t> file =
      dotwander::FindSprite(dotwander::DenseSpriteSheet::SheetName(density));
  for (auto _ : state) {
    const dotwander::DenseSpriteSheet sheet(file);
    benchmark::DoNotOptimize(sheet.Find("1_1"));
  }
  state.SetItemsProcessed(state.iterations());
}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What one compositor keeps once every frame was shown under every shade
// at 1x, then also at 2x, then also at 3x, as a program whose ladybugs
// have walked over monitors of all three densities.
void PrintKeptMemory() {
  constexpr double kMiB = 1024.0 * 1024.0;
  const Shades shades;
  dotwander::FrameCompositor compositor;
  std::printf("\nKept images after every frame under every shade (limit: %.0f MiB a density):\n",
              static_cast<double>(dotwander::FrameCompositor::kDefaultCacheBytes) / kMiB);
  std::printf("  density   kept images   of limit   decoded sheets (all so far)   peak RSS\n");
  for (int density = 1; density <= dotwander::kHighestSpriteDensity; ++density) {
    for (const std::string& name : FrameNames()) {
      for (const dotwander::ShadeOverlay& shade : shades.of)
        compositor.Compose(name, shade, density);
    }
    const dotwander::ComposedFrameCache& kept = compositor.Kept();
    std::printf("  %dx        %6.2f MiB   %6.2f MiB   %6.2f MiB                   %6.1f MiB\n",
                density, static_cast<double>(kept.StoredBytes(density)) / kMiB,
                static_cast<double>(kept.ByteLimit(density)) / kMiB,
                static_cast<double>(compositor.SheetBytes()) / kMiB, PeakRssMiB());
  }
}

// Prints, after the table, how the figures compare: by CPU time per frame,
// of the fastest repetition when the benchmarks are repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && !fastest_.count(name)) {
        perFrame_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        perFrame_[name] = run.GetAdjustedCPUTime();
        fastest_[name] = true;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* a, const char* b, const char* goal) {
      if (perFrame_.count(a) && perFrame_.count(b)) {
        std::printf("  %-18s / %-14s = %.2f   (%s)\n", a, b, perFrame_[a] / perFrame_[b], goal);
      }
    };
    std::printf("Ratios of CPU time per frame:\n");
    ratio("spng/best", "decode/best", "at least 1.7");
    ratio("decode/best", "inflate/best", "at most 1.25");
    ratio("composition/best", "inflate/best", "at most 1.4");
    // Stored blocks inflate at the speed of a copy, so the checks and the
    // unfiltering that the decoder adds weigh more here: no goal.
    ratio("spng/stored", "decode/stored", "for reference");
    ratio("decode/stored", "inflate/stored", "for reference");
    ratio("composition/stored", "inflate/stored", "for reference");
    ratio("kept", "composition/stored", "for reference");
    ratio("density/compose/2x", "density/compose/1x", "for reference");
    ratio("density/compose/3x", "density/compose/1x", "for reference");
    ratio("density/kept/2x", "density/kept/1x", "for reference");
  }

 private:
  std::map<std::string, double> perFrame_;
  std::map<std::string, bool> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
  auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  using Benchmark = void (*)(benchmark::State&, FrameSet);
  const std::pair<const char*, Benchmark> kinds[] = {
      {"decode", Decode}, {"spng", Spng}, {"inflate", Inflate}, {"composition", Composition}};
  for (const auto& [setName, set] :
       {std::pair{"best", FrameSet::Best}, {"stored", FrameSet::Stored}}) {
    for (const auto& [kind, run] : kinds) {
      benchmark::RegisterBenchmark((std::string(kind) + "/" + setName).c_str(), run, set)
          ->ComputeStatistics("min", fastest);
    }
  }
  benchmark::RegisterBenchmark("kept", Kept)->ComputeStatistics("min", fastest);
  for (int density = 1; density <= dotwander::kHighestSpriteDensity; ++density) {
    const std::string suffix = "/" + std::to_string(density) + "x";
    benchmark::RegisterBenchmark(("density/compose" + suffix).c_str(), AtDensity, density, false)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(("density/kept" + suffix).c_str(), AtDensity, density, true)
        ->ComputeStatistics("min", fastest);
    if (density > 1) {
      benchmark::RegisterBenchmark(("density/sheet" + suffix).c_str(), SheetDecode, density)
          ->ComputeStatistics("min", fastest);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Before anything else has grown the process, so that its peak shows.
  PrintKeptMemory();
  Frames(FrameSet::Best);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
