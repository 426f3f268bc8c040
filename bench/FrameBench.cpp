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
// "scale/resample/S" is a frame for a monitor of the fractional scale S
// with nothing kept: composed from the sheet at the density above S and
// resampled to S by the area average (render/FrameResampler.h); the
// figure is the cost of one resampled frame. "scale/kept/S" answers it
// from the kept resampled images. Before the table it also prints, for
// each candidate filter of that resampling and for a compositor's own
// bilinear shrinking of the 2x picture, a sharpness figure and how often
// the filter rang, over every frame of the set (PrintFilterFigures).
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
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "png/PngChunks.h"
#include "png/PngDecoder.h"
#include "pngwrite/PngWriter.h"
#include "render/DenseSpriteSheet.h"
#include "render/FrameCompositor.h"
#include "render/FrameResampler.h"
#include "render/SpriteDensity.h"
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

// Frame after frame under the three shades in turn at a fractional scale,
// resampled every time (`kept` false) or from the kept resampled images.
void AtScale(benchmark::State& state, double scale, bool kept) {
  const std::vector<std::string>& names = FrameNames();
  const Shades shades;
  dotwander::FrameCompositor compositor(kept ? dotwander::FrameCompositor::kDefaultCacheBytes : 0);
  for (std::size_t i = 0; i < 3 * names.size(); ++i) {
    compositor.ComposeAtScale(names[i / 3], shades.of[i % 3], scale);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const dotwander::FrameImageView view =
        compositor.ComposeAtScale(names[i / 3], shades.of[i % 3], scale);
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
  // Each fractional scale apart, in a compositor of its own, as a program
  // whose ladybugs all walk on one monitor of that scale.
  std::printf("  scale     kept images   of limit   all its frames   decoded sheet\n");
  for (const double scale : {1.25, 1.5, 1.75, 2.5}) {
    dotwander::FrameCompositor at;
    dotwander::FrameCompositor unbounded(std::size_t{1} << 30);
    for (const std::string& name : FrameNames()) {
      for (const dotwander::ShadeOverlay& shade : shades.of) {
        at.ComposeAtScale(name, shade, scale);
        unbounded.ComposeAtScale(name, shade, scale);
      }
    }
    std::printf("  %-4.2fx     %6.2f MiB   %6.2f MiB   %6.2f MiB       %6.2f MiB\n", scale,
                static_cast<double>(at.Kept().StoredBytesAtScale(scale)) / kMiB,
                static_cast<double>(at.Kept().ByteLimitAtScale()) / kMiB,
                static_cast<double>(unbounded.Kept().StoredBytesAtScale(scale)) / kMiB,
                static_cast<double>(at.SheetBytes()) / kMiB);
  }
}

// --- the filter of the resampling, chosen by measurement ---

// A picture in premultiplied BGRA, as the compositor gives it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct FilterResult {
  Image image;
  std::size_t clamped = 0;  // samples the filter put outside [0, alpha]
};

// A separable filter of kernel `kernel` (radius `radius` in its own units)
// from `from` to `to` pixels. `stretched`: the kernel is widened by the
// shrinking factor (a resampling filter); otherwise it is taken in source
// pixels (a texture's bilinear sampling, as a compositor shrinks a buffer).
FilterResult Separable(const dotwander::FrameImageView& source, int width, int height,
                       const std::function<double(double)>& kernel, double radius, bool stretched) {
  auto weights = [&](int from, int to) {
    std::vector<std::vector<std::pair<int, double>>> taps(static_cast<std::size_t>(to));
    const double factor = static_cast<double>(from) / to;
    const double unit = stretched ? factor : 1.0;
    for (int i = 0; i < to; ++i) {
      const double centre = (i + 0.5) * factor;
      double sum = 0;
      for (int j = static_cast<int>(std::floor(centre - radius * unit)) - 1;
           j <= static_cast<int>(std::ceil(centre + radius * unit)) + 1; ++j) {
        const double w = kernel((j + 0.5 - centre) / unit);
        if (w == 0) continue;
        taps[static_cast<std::size_t>(i)].push_back({std::clamp(j, 0, from - 1), w});
        sum += w;
      }
      for (auto& tap : taps[static_cast<std::size_t>(i)]) tap.second /= sum;
    }
    return taps;
  };
  const auto across = weights(source.width, width);
  const auto down = weights(source.height, height);
  std::vector<double> middle(static_cast<std::size_t>(source.height) * width * 4);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (const auto& [j, w] : across[static_cast<std::size_t>(x)]) {
          sum += w * source.pixels[4 * (static_cast<std::size_t>(y) * source.width + j) + c];
        }
        middle[4 * (static_cast<std::size_t>(y) * width + x) + c] = sum;
      }
    }
  }
  FilterResult result;
  result.image = {width, height, std::vector<std::uint8_t>(std::size_t{4} * width * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double value[4];
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (const auto& [j, w] : down[static_cast<std::size_t>(y)]) {
          sum += w * middle[4 * (static_cast<std::size_t>(j) * width + x) + c];
        }
        value[c] = sum;
      }
      std::uint8_t* out = &result.image.pixels[4 * (static_cast<std::size_t>(y) * width + x)];
      const double alpha = std::round(value[3]);
      const double a = std::clamp(alpha, 0.0, 255.0);
      if (a != alpha) ++result.clamped;
      out[3] = static_cast<std::uint8_t>(a);
      for (int c = 0; c < 3; ++c) {
        const double v = std::round(value[c]);
        const double kept = std::clamp(v, 0.0, a);
        if (kept != v) ++result.clamped;
        out[c] = static_cast<std::uint8_t>(kept);
      }
    }
  }
  return result;
}

// Sharpness of the alpha edge: of the steps between neighbouring pixels,
// their mean weighted by their own size (sum of squares over sum), in
// alpha levels a device pixel. An edge spread over more pixels takes
// smaller steps; a perfectly hard edge gives 255.
double EdgeSharpness(const Image& image, double& sum, double& squares) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int a = image.pixels[4 * (static_cast<std::size_t>(y) * image.width + x) + 3];
      if (x + 1 < image.width) {
        const int step =
            std::abs(image.pixels[4 * (static_cast<std::size_t>(y) * image.width + x + 1) + 3] - a);
        sum += step;
        squares += double(step) * step;
      }
      if (y + 1 < image.height) {
        const int step =
            std::abs(image.pixels[4 * (static_cast<std::size_t>(y + 1) * image.width + x) + 3] - a);
        sum += step;
        squares += double(step) * step;
      }
    }
  }
  return sum > 0 ? squares / sum : 0;
}

// Dark fringe: at edge pixels (alpha between 1 and 254), how far the
// colour falls below what the frame's own colour there would give, in
// levels (mean of the darkening of the unpremultiplied luminance against
// that of the area average; 0 for the area average itself).
double Luminance(const std::uint8_t* p) { return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]; }

void PrintFilterFigures() {
  const double pi = std::acos(-1.0);
  auto sinc = [pi](double x) { return x == 0 ? 1.0 : std::sin(pi * x) / (pi * x); };
  struct Candidate {
    const char* name;
    std::function<double(double)> kernel;
    double radius;
    bool stretched;
  };
  const Candidate candidates[] = {
      {"bilinear 2x (compositor)", [](double x) { return std::max(0.0, 1 - std::abs(x)); }, 1,
       false},
      {"triangle (stretched)", [](double x) { return std::max(0.0, 1 - std::abs(x)); }, 1, true},
      {"Mitchell B=C=1/3",
       [](double x) {
         x = std::abs(x);
         const double b = 1.0 / 3, c = 1.0 / 3;
         if (x < 1)
           return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x +
                   (6 - 2 * b)) /
                  6;
         if (x < 2)
           return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
                   (8 * b + 24 * c)) /
                  6;
         return 0.0;
       },
       2, true},
      {"Lanczos-2", [sinc](double x) { return std::abs(x) < 2 ? sinc(x) * sinc(x / 2) : 0.0; }, 2,
       true},
      {"Lanczos-3", [sinc](double x) { return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0.0; }, 3,
       true},
  };
  const Shades shades;
  std::printf(
      "\nFilters for a fractional scale, over every frame under every shade (sharpness:\n"
      "mean alpha step across edges, levels a device pixel, higher is sharper; rang:\n"
      "samples clamped to [0, alpha]; fringe: mean darkening of edge pixels' colour\n"
      "against the area average, levels):\n");
  std::printf("  scale  filter                     sharpness   rang      fringe\n");
  for (const double scale : {1.25, 1.5, 1.75}) {
    const int density = dotwander::SpriteDensityFor(scale);
    dotwander::FrameCompositor compositor(0);
    dotwander::FrameResampler resampler;
    struct Totals {
      double sum = 0, squares = 0, fringe = 0;
      std::size_t clamped = 0, samples = 0, edges = 0;
    };
    std::vector<Totals> totals(std::size(candidates) + 1);
    for (const std::string& name : FrameNames()) {
      for (const dotwander::ShadeOverlay& shade : shades.of) {
        const dotwander::FrameImageView source = compositor.Compose(name, shade, density);
        const std::vector<std::uint8_t> sourceCopy(
            source.pixels, source.pixels + std::size_t{4} * source.width * source.height);
        dotwander::FrameImageView view = source;
        view.pixels = sourceCopy.data();
        const dotwander::FrameImageView boxView = resampler.Resample(view, scale);
        const Image box{
            boxView.width,
            boxView.height,
            {boxView.pixels, boxView.pixels + std::size_t{4} * boxView.width * boxView.height}};
        EdgeSharpness(box, totals[0].sum, totals[0].squares);
        totals[0].samples += box.pixels.size();
        for (std::size_t k = 0; k < std::size(candidates); ++k) {
          const FilterResult result = Separable(view, box.width, box.height, candidates[k].kernel,
                                                candidates[k].radius, candidates[k].stretched);
          Totals& t = totals[k + 1];
          EdgeSharpness(result.image, t.sum, t.squares);
          t.clamped += result.clamped;
          t.samples += result.image.pixels.size();
          for (std::size_t i = 0; i < result.image.pixels.size(); i += 4) {
            const std::uint8_t* p = &result.image.pixels[i];
            const std::uint8_t* q = &box.pixels[i];
            if (p[3] == 0 || p[3] == 255 || q[3] == 0) continue;
            t.fringe += Luminance(q) * 255.0 / q[3] - Luminance(p) * 255.0 / p[3];
            ++t.edges;
          }
        }
      }
    }
    for (std::size_t k = 0; k <= std::size(candidates); ++k) {
      const Totals& t = totals[k];
      std::printf("  %-4.2fx  %-26s %8.1f   %6.3f %%  %6.2f\n", scale,
                  k == 0 ? "area average (chosen)" : candidates[k - 1].name,
                  t.sum > 0 ? t.squares / t.sum : 0.0,
                  100.0 * static_cast<double>(t.clamped) / static_cast<double>(t.samples),
                  t.edges ? t.fringe / static_cast<double>(t.edges) : 0.0);
    }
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
    ratio("scale/resample/1.5x", "density/compose/2x", "for reference");
    ratio("scale/kept/1.5x", "density/kept/2x", "for reference");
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
  for (const char* scale : {"1.25", "1.5", "1.75"}) {
    const double value = std::stod(scale);
    const std::string suffix = std::string("/") + scale + "x";
    benchmark::RegisterBenchmark(("scale/resample" + suffix).c_str(), AtScale, value, false)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(("scale/kept" + suffix).c_str(), AtScale, value, true)
        ->ComputeStatistics("min", fastest);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Before anything else has grown the process, so that its peak shows.
  PrintKeptMemory();
  PrintFilterFigures();
  Frames(FrameSet::Best);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
