// Damaged PNG files: each fault refused with a message naming it, checksums
// skipped only where asked, and files cut or changed anywhere.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "Error.h"
#include "core/png/PngTestSupport.h"
#include "png/PngDecoder.h"

namespace dotwander {
namespace {

using pngwrite::Bytes;
using pngwrite::Chunk;

// A small valid frame and the pieces it is made of, for building damaged
// files that differ from it in one respect.
struct Pieces {
  pngwrite::Image image;
  Bytes rows;        // filtered, with the filter-type bytes
  Bytes compressed;  // the zlib stream of `rows`

  // The fixed seed makes every run build the same pieces. The image is 5 x 4 with four channels,
  // so `rows` holds 4 x (1 + 5 x 4) = 84 bytes, and the cases whose header claims another size or
  // type are measured against that number.
  Pieces() {
    std::mt19937 random(3);
    image = pngtest::RandomImage(random, 5, 4, 6);
    rows = pngwrite::FilterRows(image);
    compressed = pngwrite::Compress(rows);
  }
  // The defaults describe the image truthfully. Other arguments give a header that disagrees with
  // the data but carries a matching CRC, so the decoder gets past the checksum and must find the
  // fault in the values themselves.
  Bytes Header(std::uint32_t width = 5, std::uint32_t height = 4, int bitDepth = 8,
               int colorType = 6, int interlace = 0) const {
    return Chunk("IHDR", pngwrite::HeaderData(width, height, bitDepth, colorType, interlace));
  }
  Bytes Data() const { return Chunk("IDAT", compressed); }
  static Bytes End() { return Chunk("IEND", {}); }
};

// Joins the chunks in exactly the order given and checks nothing, so a case can drop, repeat or
// misplace them.
Bytes File(std::initializer_list<Bytes> chunks) {
  Bytes file = pngwrite::Signature();
  for (const Bytes& c : chunks) pngwrite::Append(file, c);
  return file;
}

// Works on its own copy, so the pieces stay whole for the cases that follow. An offset past the
// end throws instead of writing there, and a mask of 0 would leave the file undamaged.
Bytes WithByteChanged(Bytes bytes, std::size_t at, std::uint8_t xorMask = 0x01) {
  bytes.at(at) ^= xorMask;
  return bytes;
}

// `keep` must not exceed the size, since resize would then pad with zeros instead of cutting.
Bytes Truncated(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// `what` labels the failure trace and is also the key by which the checksum test picks out its
// exceptions, so a case named in those sets must be renamed in both places. `messagePart` need
// only occur somewhere in the error text.
struct CorruptCase {
  const char* what;
  std::function<Bytes(const Pieces&)> build;
  const char* messagePart;
};

// Offsets into a chunk count 4 length bytes, 4 name bytes, the data and 4 CRC bytes; IHDR with its
// 13 data bytes takes 25. Damage made before Chunk is called gets a matching CRC, damage made to
// its result does not.
const CorruptCase kCorruptCases[] = {
    {"empty file", [](const Pieces&) { return Bytes{}; }, "signature is missing"},
    {"signature damaged",
     [](const Pieces& p) {
       return WithByteChanged(File({p.Header(), p.Data(), p.End()}), 1);
     },
     "signature is missing"},
    {"signature only", [](const Pieces&) { return pngwrite::Signature(); }, "before its IEND"},
    {"no IEND",
     [](const Pieces& p) {
       return File({p.Header(), p.Data()});
     },
     "before its IEND"},
    {"cut inside IDAT",
     [](const Pieces& p) {
       // Signature and IHDR take 8 + 25 = 33 bytes and the length and name of IDAT 8 more, so 50
       // leaves 9 bytes of its data.
       return Truncated(File({p.Header(), p.Data(), p.End()}), 50);
     },
     "ends inside chunk IDAT"},
    {"IHDR CRC",
     [](const Pieces& p) {
       // Offset 20 is 4 + 4 + 12, the last data byte of IHDR: the interlace method turns from 0
       // into 1 under a CRC computed for 0.
       return File({WithByteChanged(p.Header(), 20), p.Data(), p.End()});
     },
     "IHDR fails its CRC"},
    {"IDAT CRC",
     [](const Pieces& p) {
       Bytes data = p.Data();
       // The last byte belongs to the CRC, so the image data itself is still right.
       return File({p.Header(), WithByteChanged(data, data.size() - 1), p.End()});
     },
     "IDAT fails its CRC"},
    {"IDAT data changed under its CRC",
     [](const Pieces& p) {
       return File({p.Header(), WithByteChanged(p.Data(), 12), p.End()});
     },
     "IDAT fails its CRC"},
    {"ancillary chunk CRC",
     [](const Pieces& p) {
       // Offset 9 is the zero between keyword and text. The pixels do not depend on this chunk,
       // yet its CRC counts.
       return File(
           {p.Header(), WithByteChanged(Chunk("tEXt", Bytes{'a', 0, 'b'}), 9), p.Data(), p.End()});
     },
     "tEXt fails its CRC"},
    {"chunk name not letters",
     [](const Pieces& p) {
       return File({p.Header(), Chunk("tE1t", Bytes{1}), p.Data(), p.End()});
     },
     "four letters"},
    {"chunk length over 2^31",
     [](const Pieces& p) {
       Bytes bad = p.End();
       // The length goes from 0 to 0x80000000, one more than the largest length PNG allows.
       bad[0] = 0x80;
       return File({p.Header(), p.Data(), bad});
     },
     "invalid length"},
    {"chunk longer than the file",
     [](const Pieces& p) {
       Bytes bad = p.End();
       // The length becomes 256, which is legal in itself, but only the 4 CRC bytes follow.
       bad[2] = 0x01;
       return File({p.Header(), p.Data(), bad});
     },
     "ends inside chunk IEND"},
    {"IHDR not first",
     [](const Pieces& p) {
       return File({p.Data(), p.Header(), p.End()});
     },
     "first chunk is not IHDR"},
    {"IHDR twice",
     [](const Pieces& p) {
       return File({p.Header(), p.Header(), p.Data(), p.End()});
     },
     "IHDR appears twice"},
    {"IHDR too short",
     [](const Pieces& p) {
       return File({Chunk("IHDR", Bytes(12, 1)), p.Data(), p.End()});
     },
     "IHDR has the wrong length"},
    {"no IDAT",
     [](const Pieces& p) {
       return File({p.Header(), p.End()});
     },
     "no image data"},
    {"IDAT chunks apart",
     [](const Pieces& p) {
       // The two halves joined give the complete zlib stream, so the chunk standing between them
       // is the only fault.
       const auto half = std::span(p.compressed).first(p.compressed.size() / 2);
       const auto rest = std::span(p.compressed).subspan(p.compressed.size() / 2);
       return File({p.Header(), Chunk("IDAT", half), Chunk("tEXt", Bytes{'a', 0}),
                    Chunk("IDAT", rest), p.End()});
     },
     "not consecutive"},
    {"unknown critical chunk",
     [](const Pieces& p) {
       // The capital first letter marks a chunk as critical; an unknown name starting with a small
       // letter would be skipped.
       return File({p.Header(), Chunk("ABCD", Bytes{}), p.Data(), p.End()});
     },
     "unknown critical chunk ABCD"},
    {"IEND with data",
     [](const Pieces& p) {
       return File({p.Header(), p.Data(), Chunk("IEND", Bytes{0})});
     },
     "IEND has the wrong length"},
    {"width 0",
     [](const Pieces& p) {
       return File({p.Header(0, 4), p.Data(), p.End()});
     },
     "width 0 is out of range"},
    {"height 2^31",
     [](const Pieces& p) {
       // One past the largest height PNG allows. The message must show it as a positive number, so
       // it cannot pass through a signed 32-bit value.
       return File({p.Header(5, 0x80000000u), p.Data(), p.End()});
     },
     "height 2147483648 is out of range"},
    {"giant: 2^31-1 squared",
     [](const Pieces& p) {
       // Each side is the largest legal value, but at four bytes per pixel the image needs nearly
       // 2^64 bytes, more than a signed 64-bit size can hold.
       return File({p.Header(0x7fffffff, 0x7fffffff), p.Data(), p.End()});
     },
     "too large"},
    {"giant: 100000 x 100000",
     [](const Pieces& p) {
       return File({p.Header(100000, 100000), p.Data(), p.End()});
     },
     "too large"},
    {"large, with a few bytes of data",
     [](const Pieces& p) {
       // The size is acceptable, so the fault shows only in the data: 8000 x (1 + 32000) bytes are
       // claimed and 84 are there.
       return File({p.Header(8000, 8000), p.Data(), p.End()});
     },
     "too short for 8000 x 8000"},
    {"header claims more rows",
     [](const Pieces& p) {
       // Five rows need 5 x 21 = 105 bytes, and the stream unpacks to 84.
       return File({p.Header(5, 5), p.Data(), p.End()});
     },
     "too short for 5 x 5"},
    {"header claims fewer rows",
     [](const Pieces& p) {
       return File({p.Header(5, 3), p.Data(), p.End()});
     },
     "too long for 5 x 3"},
    {"header claims fewer channels",
     [](const Pieces& p) {
       // Three channels make a row 1 + 15 = 16 bytes, so the header accounts for 64 of the 84.
       return File({p.Header(5, 4, 8, 2), p.Data(), p.End()});
     },
     "too long"},
    {"colour type 5",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 8, 5), p.Data(), p.End()});
     },
     "unknown colour type 5"},
    {"bit depth 4 with RGB",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 4, 2), p.Data(), p.End()});
     },
     "bit depth 4 is not allowed with colour type 2"},
    {"bit depth 7",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 7, 0), p.Data(), p.End()});
     },
     "bit depth 7 is not allowed"},
    {"16-bit",
     [](const Pieces& p) {
       // Legal PNG that this decoder does not take, as are the low bit depths and the interlaced
       // image below; each has a message other than the one for an illegal header.
       return File({p.Header(5, 4, 16, 6), p.Data(), p.End()});
     },
     "16 bits per sample"},
    {"4-bit grey",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 4, 0), p.Data(), p.End()});
     },
     "fewer than 8 bits"},
    {"1-bit palette",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 1, 3), p.Data(), p.End()});
     },
     "fewer than 8 bits"},
    {"interlaced",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 8, 6, 1), p.Data(), p.End()});
     },
     "interlaced"},
    {"interlace method 2",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 8, 6, 2), p.Data(), p.End()});
     },
     "unknown interlace method"},
    {"compression method 1",
     [](const Pieces& p) {
       Bytes h = pngwrite::HeaderData(5, 4, 8, 6);
       // In the IHDR data, byte 10 is the compression method and byte 11 the filter method.
       // Changing them before Chunk runs keeps the CRC right.
       h[10] = 1;
       return File({Chunk("IHDR", h), p.Data(), p.End()});
     },
     "unknown compression method"},
    {"filter method 1",
     [](const Pieces& p) {
       Bytes h = pngwrite::HeaderData(5, 4, 8, 6);
       h[11] = 1;
       return File({Chunk("IHDR", h), p.Data(), p.End()});
     },
     "unknown filter method"},
    {"filter type 5 in row 2",
     [](const Pieces& p) {
       Bytes rows = p.rows;
       // Each row is a filter byte and 20 samples, so index 42 is the filter byte of row 2,
       // counted from 0.
       rows[2 * (5 * 4 + 1)] = 5;
       return File({p.Header(), Chunk("IDAT", pngwrite::Compress(rows)), p.End()});
     },
     "row 2 has the unknown filter type 5"},
    {"not a zlib stream",
     [](const Pieces& p) {
       return File({p.Header(), Chunk("IDAT", Bytes(40, 0xab)), p.End()});
     },
     "image data is damaged"},
    {"deflate data damaged",
     [](const Pieces& p) {
       // The zlib header is two bytes long, so byte 3 lies in the deflate data behind it.
       return File({p.Header(), Chunk("IDAT", WithByteChanged(p.compressed, 3, 0xff)), p.End()});
     },
     "image data is damaged"},
    {"zlib checksum wrong",
     [](const Pieces& p) {
       return File({p.Header(),
                    Chunk("IDAT", WithByteChanged(p.compressed, p.compressed.size() - 1)),
                    p.End()});
     },
     "incorrect data check"},
    {"zlib stream cut before its checksum",
     [](const Pieces& p) {
       // Only the 4-byte checksum is gone. All the pixels can be unpacked, but the file must still
       // be refused.
       return File(
           {p.Header(), Chunk("IDAT", Truncated(p.compressed, p.compressed.size() - 4)), p.End()});
     },
     "cut short"},
    {"zlib stream asks for a dictionary",
     [](const Pieces& p) {
       Bytes z = p.compressed;
       // With a first byte of 0x78 the header reads 0x78bb = 30907 = 31 x 997.
       z[1] = 0xbb;  // FDICT set, header check still a multiple of 31
       return File({p.Header(), Chunk("IDAT", z), p.End()});
     },
     "preset dictionary"},
    {"bytes after the zlib stream",
     [](const Pieces& p) {
       Bytes z = p.compressed;
       z.push_back(0);
       return File({p.Header(), Chunk("IDAT", z), p.End()});
     },
     "goes on after its end"},
    {"IDAT after the zlib stream",
     [](const Pieces& p) {
       // Consecutive IDAT chunks form one stream, so the byte in the second chunk counts as data
       // after the end.
       return File({p.Header(), p.Data(), Chunk("IDAT", Bytes{1}), p.End()});
     },
     "goes on after its end"},
    {"palette image without PLTE",
     [](const Pieces& p) {
       return File(
           {p.Header(5, 4, 8, 3), Chunk("IDAT", pngwrite::Compress(Bytes(4 * 6, 0))), p.End()});
     },
     "palette (PLTE) is missing"},
    {"palette index beyond the palette",
     [](const Pieces& p) {
       Bytes rows(4 * 6, 0);
       // A row is 6 bytes here, so row 3 starts at 18 and index 22 is its fourth pixel. The 6
       // bytes of PLTE make two entries, 0 and 1.
       rows[3 * 6 + 4] = 2;  // row 3 uses entry 2 of two
       return File({p.Header(5, 4, 8, 3), Chunk("PLTE", Bytes(6, 9)),
                    Chunk("IDAT", pngwrite::Compress(rows)), p.End()});
     },
     "row 3 uses a colour that is not in the palette"},
    {"PLTE in a grey image",
     [](const Pieces& p) {
       // The data does not fit this header either, 84 bytes against 24, so the case passes only if
       // the palette is reported first. The same holds for the wrong PLTE and tRNS lengths below.
       return File({p.Header(5, 4, 8, 0), Chunk("PLTE", Bytes(3, 0)), p.Data(), p.End()});
     },
     "grey image has a palette"},
    {"PLTE of 4 bytes",
     [](const Pieces& p) {
       // Entries are three bytes each, so 4 is not a whole number of them.
       return File({p.Header(5, 4, 8, 3), Chunk("PLTE", Bytes(4, 0)), p.Data(), p.End()});
     },
     "PLTE has the wrong length"},
    {"tRNS in an image with alpha",
     [](const Pieces& p) {
       return File({p.Header(), Chunk("tRNS", Bytes(2, 0)), p.Data(), p.End()});
     },
     "alpha channel has chunk tRNS"},
    {"tRNS longer than the palette",
     [](const Pieces& p) {
       return File({p.Header(5, 4, 8, 3), Chunk("PLTE", Bytes(6, 0)), Chunk("tRNS", Bytes(3, 0)),
                    p.Data(), p.End()});
     },
     "tRNS has the wrong length"},
};

// Every damaged file fails with a message naming its fault, and the frame
// decoded before it stays as it was.
TEST(PngDecoderCorrupt, EachFaultFailsClearlyAndKeepsTheFrameBefore) {
  const Pieces pieces;
  std::mt19937 random(9);
  // Its size and colour type differ from those of the damaged files, so a partly replaced frame
  // would show.
  const pngwrite::Image before = pngtest::RandomImage(random, 7, 3, 2);
  PngDecoder png;
  png.Load(pngwrite::EncodePng(before));
  for (const CorruptCase& c : kCorruptCases) {
    SCOPED_TRACE(c.what);
    try {
      // One decoder takes all the cases in turn, so each failure must also leave it fit for the
      // next load.
      png.Load(c.build(pieces));
      ADD_FAILURE() << "loaded";
    } catch (const PngError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    // These stop the test at the first difference, because every later case is compared with the
    // same frame.
    ASSERT_EQ(png.Width(), 7);
    ASSERT_EQ(png.Height(), 3);
    ASSERT_EQ(png.ColorType(), 2);
    for (int y = 0; y < 3; ++y) {
      ASSERT_TRUE(
          std::equal(png.Row(y).begin(), png.Row(y).end(), before.samples.begin() + y * 21));
    }
  }
}

// Skipping the checksums skips only them: a file whose only fault is a
// checksum decodes to its true pixels, every other fault is still refused
// with the same message, and damage under a checksum never crashes.
TEST(PngDecoderCorrupt, SkippingChecksumsLetsOnlyChecksumFaultsThrough) {
  // In these cases the pixels are intact: the damage is in a CRC, in the zlib checksum or in a
  // text chunk.
  const std::set<std::string> checksumOnly = {"IDAT CRC", "ancillary chunk CRC",
                                              "zlib checksum wrong"};
  // These change a byte that the CRC covers, not the CRC itself.
  const std::set<std::string> hiddenByCrc = {"IHDR CRC", "IDAT data changed under its CRC"};
  const Pieces pieces;
  PngDecoder png;
  for (const CorruptCase& c : kCorruptCases) {
    SCOPED_TRACE(c.what);
    // Without the CRC the changed byte is taken at face value, so the load may succeed or fail.
    // Only an exception other than PngError fails the test here.
    if (hiddenByCrc.contains(c.what)) {
      try {
        png.Load(c.build(pieces), PngChecksums::Skip);
      } catch (const PngError&) {
      }
      continue;
    }
    if (!checksumOnly.contains(c.what)) {
      try {
        png.Load(c.build(pieces), PngChecksums::Skip);
        ADD_FAILURE() << "loaded";
      } catch (const PngError& e) {
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
      }
      continue;
    }
    // An exception here would fail the test, and the comparison below is with the undamaged image,
    // at 5 x 4 = 20 bytes per row.
    png.Load(c.build(pieces), PngChecksums::Skip);
    ASSERT_EQ(png.Width(), 5);
    ASSERT_EQ(png.Height(), 4);
    for (int y = 0; y < 4; ++y) {
      ASSERT_TRUE(
          std::equal(png.Row(y).begin(), png.Row(y).end(), pieces.image.samples.begin() + y * 20));
    }
  }
}

// A sprite-like file cut after any byte fails, and so does one with any
// single byte changed, except where the format leaves a byte free (the
// IDAT data is covered by its CRC, so there are none here).
TEST(PngDecoderCorrupt, FailsWhenCutAnywhereOrWhenAnyByteChanges) {
  std::mt19937 random(1);
  const Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
  Bytes file = pngwrite::Signature();
  const pngwrite::Image image = pngtest::RandomImage(random, 12, 10, 6);
  {
    const Bytes whole = pngwrite::EncodePng(image);
    // IHDR, then a text chunk, then the rest as encoded.
    pngwrite::Append(file, std::span(whole).subspan(8, 25));
    pngwrite::Append(file, Chunk("tEXt", text));
    pngwrite::Append(file, std::span(whole).subspan(33));
  }
  PngDecoder png;
  // The whole file must load first; otherwise the failures below would prove nothing about the
  // damage.
  png.Load(file);
  // The full length is left out, so the longest cut lacks just the last CRC byte of IEND.
  for (std::size_t keep = 0; keep < file.size(); ++keep) {
    SCOPED_TRACE("cut to " + std::to_string(keep) + " bytes");
    EXPECT_THROW(png.Load(std::span(file).first(keep)), PngError);
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    SCOPED_TRACE("byte " + std::to_string(at) + " changed");
    // The mask flips one bit, which a CRC always detects. In the first byte of a length it adds
    // 2^28, a legal length that reaches far past the end of the file.
    EXPECT_THROW(png.Load(WithByteChanged(file, at, 0x10)), PngError);
  }
}

}  // namespace
}  // namespace dotwander
