/*
 * Checks PNG writing and reading against each other and against the bytes on disk. One test saves
 * a small image in a scratch directory, inspects the raw header and closing bytes, then reads the
 * file back and compares size and pixels. The other expects false and a message for a missing
 * file, a text file and an empty image.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PngFile.h"
#include "support/PngFileWriting.h"
#include "support/ScratchDir.h"

namespace tilvera {
namespace {

using testing::ScratchDir;
using testing::writePngFile;

TEST(PngFile, RoundTripKeepsEveryPixel) {
  Image image(5, 3);
  const Colour colours[] = {0, rgb(255, 255, 255), rgb(13, 5, 128), rgb(200, 200, 200),
                            rgb(1, 2, 3)};
  // The palette repeats along diagonals, so the XOR mixes y into green and x into blue: (1, 0) and
  // (0, 1) both start white but become 255,255,254 and 255,254,255.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, colours[(x + y) % 5] ^ rgb(0, y, x));
  const ScratchDir dir;
  const std::string path = dir.file("roundtrip.png");
  std::string error;
  ASSERT_TRUE(writePngFile(image, path, &error)) << error;

  // 8-bit RGB: bit depth and colour type in the header's IHDR chunk.
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
  // Signature (8 bytes), chunk length, chunk type, width and height (4 each) fill bytes 0 to 23.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 2);
  // The file closes with the end chunk (no data, "IEND", its CRC): stricter
  // readers take a file without it as cut short.
  const std::vector<unsigned char> endChunk = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
                                               0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 12, bytes.end()), endChunk);

  Image back(1, 1);
  ASSERT_TRUE(readPng(path, &back, &error)) << error;
  ASSERT_EQ(back.width(), 5);
  ASSERT_EQ(back.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(PngFile, FailuresSayWhatWentWrong) {
  const ScratchDir dir;
  Image image(1, 1, 7);
  std::string error;
  EXPECT_FALSE(readPng(dir.file("missing.png"), &image, &error));
  EXPECT_NE(error.find(dir.file("missing.png")), std::string::npos) << error;

  const std::string notPng = dir.write("not.png", "plain text");
  // Emptied so that the missing file's message cannot satisfy the check below.
  error.clear();
  EXPECT_FALSE(readPng(notPng, &image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(image.pixel(0, 0), 7u) << "a failed read leaves the image alone";

  error.clear();
  EXPECT_FALSE(writePngFile(Image(0, 0), dir.file("empty.png"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tilvera
