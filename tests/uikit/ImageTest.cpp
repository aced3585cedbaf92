/*
 * Tests image loading from files and image views. The helpers build a complete grey PNG byte by
 * byte, framing each chunk with its length and CRC, so the loader can be fed whole files and files
 * cut at chosen points. Only whole PNGs may yield an image, and it must have the encoded size. The
 * image view tests check that a view takes its image's size, keeps the image alive, and stores
 * content mode and alpha sent through the runtime.
 */
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include "platform/foundation/NSString.h"
#include "platform/objc/Send.h"
#include "tests/support/DeviceEnvironment.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace objc::literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t value) {
  // Writes the value big-endian, most significant byte first, as PNG lengths and header fields
  // require.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  // Bitwise CRC-32 that starts from all ones and is inverted at the end. 0 - (crc & 1) is all ones
  // when the low bit is set, so the polynomial is applied only then.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  // The length counts only the data. start marks where the type begins, because the CRC covers
  // type and data but not the length.
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// A whole grey PNG of the given size: its pixels in one stored zlib block.
Bytes makePng(std::uint32_t width, std::uint32_t height) {
  Bytes rows;
  for (std::uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    rows.insert(rows.end(), width, 0x80);
  }
  Bytes zlib{0x78, 0x01, 0x01};
  // A stored block's length is 16 bits, so the rows must total at most 65535 bytes; 320 by 1 gives
  // 321.
  auto length = static_cast<std::uint16_t>(rows.size());
  // Writes the length and then its ones' complement, each low byte first.
  for (std::uint16_t v : {length, static_cast<std::uint16_t>(~length)}) {
    zlib.push_back(static_cast<std::uint8_t>(v));
    zlib.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  zlib.insert(zlib.end(), rows.begin(), rows.end());
  // Adler-32 of the uncompressed rows, which zlib appends big-endian after the block.
  std::uint32_t a = 1, b = 0;
  for (auto byte : rows) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(zlib, b << 16 | a);

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib);
  chunk(png, "IEND", {});
  return png;
}

Bytes cut(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

struct ImageCase : test_support::NamedCase {
  std::function<std::optional<Bytes>()> file;  // none: no file at the path
  std::optional<CGSize> size;                  // none: no image
};

class ImageFileTest : public ::testing::TestWithParam<ImageCase> {
 protected:
  test_support::DeviceEnvironment env_;
};

TEST_P(ImageFileTest, LoadsAWholePngAndNothingElse) {
  const char* path = "/Library/PreferenceBundles/TessalyPrefs.bundle/share.png";
  if (auto bytes = GetParam().file()) {
    env_.makeFolder("/Library/PreferenceBundles/TessalyPrefs.bundle");
    // The file is written through the host path of the simulated folder. When the optional is
    // empty nothing is written, so the path does not exist.
    std::ofstream(env_.host(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  auto image = objc::send<objc::Strong<UIImage>(NSString*)>(UIImage::objcClass(), "imageWithContentsOfFile:"_sel,
                                                            NSString::from(path).get());
  if (!GetParam().size) {
    EXPECT_FALSE(image);
    return;
  }
  ASSERT_TRUE(image);
  EXPECT_EQ(objc::send<CGSize()>(image, "size"_sel), *GetParam().size);
  EXPECT_EQ(image->path(), path);
}

// makePng(3, 2) gives 8 row bytes, a 19-byte zlib stream, and 76 bytes in all: 8 signature, 25
// IHDR, 31 IDAT and 12 IEND.
const Bytes kPng = makePng(3, 2);

// Cut points in the 76-byte file: 5 falls in the signature, 20 in the header, 56 inside the IDAT
// data, and 64 removes exactly the 12-byte IEND chunk. Every one of these cuts must fail to load.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageFileTest,
    ::testing::Values(
        ImageCase{"WholePng", [] { return kPng; }, CGSizeMake(3, 2)},
        ImageCase{"WidePng", [] { return makePng(320, 1); }, CGSizeMake(320, 1)},
        ImageCase{"CutInTheSignature", [] { return cut(kPng, 5); }, std::nullopt},
        ImageCase{"CutInTheHeader", [] { return cut(kPng, 20); }, std::nullopt},
        ImageCase{"CutInThePixels", [] { return cut(kPng, kPng.size() - 20); }, std::nullopt},
        ImageCase{"CutBeforeTheEnd", [] { return cut(kPng, kPng.size() - 12); }, std::nullopt},
        ImageCase{"NotAPng", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0}; },
                  std::nullopt},
        ImageCase{"Empty", [] { return Bytes{}; }, std::nullopt},
        ImageCase{"MissingFile", [] { return std::optional<Bytes>(); }, std::nullopt}),
    test_support::CaseName());

TEST(UIImage, AFolderOrNoPathGivesNoImage) {
  test_support::DeviceEnvironment env;
  // A folder named like an image must not load.
  env.makeFolder("/Library/x.png");
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(NSString::from("/Library/x.png").get()));
  EXPECT_FALSE(UIImage::imageWithContentsOfFile(nullptr));
}

TEST(UIImageView, TakesItsImagesSizeAndHoldsTheImage) {
  objc::Weak<UIImage> weak;
  objc::Strong<UIImageView> view;
  {
    auto image = objc::make<UIImage>("/logo.png", CGSizeMake(120, 80));
    weak = image;
    // The image's only strong local reference ends with this scope, so the weak check below shows
    // that the view holds it.
    view = objc::make<UIImageView>(image.get());
  }
  ASSERT_TRUE(weak.lock());
  EXPECT_EQ(objc::send<objc::Strong<UIImage>()>(view, "image"_sel), weak.lock());
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 120, 80));
  EXPECT_EQ(objc::make<UIImageView>(nullptr)->frame(), CGRectZero);
}

TEST(UIImageView, StoresContentModeAndAlphaAsTheyArriveThroughTheRuntime) {
  auto view = objc::make<UIImageView>(nullptr);
  EXPECT_EQ(view->contentMode(), UIViewContentModeScaleToFill);
  objc::send<void(long)>(view, "setContentMode:"_sel, UIViewContentModeScaleAspectFit);
  // Passed as a float and stored as a double, so 0.2f reads back as its float value widened, not
  // as 0.2.
  objc::send<void(double)>(view, "setAlpha:"_sel, 0.2f);
  // Aspect fit reads back as 1.
  EXPECT_EQ(objc::send<long()>(view, "contentMode"_sel), 1);
  EXPECT_EQ(objc::send<double()>(view, "alpha"_sel), 0.20000000298023224);
}

}  // namespace
