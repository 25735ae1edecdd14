#include "display/color.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Bytes {
  unsigned char b, g, r, a;
};

Bytes MemoryOf(CColor c) {
  Bytes bytes;
  std::memcpy(&bytes, &c, sizeof c);
  return bytes;
}

TEST(ColorTest, StoresBlueGreenRedAlphaInThatOrder) {
  const Bytes bytes = MemoryOf(CColor(250, 46, 30, 255));
  EXPECT_EQ(bytes.b, 30);
  EXPECT_EQ(bytes.g, 46);
  EXPECT_EQ(bytes.r, 250);
  EXPECT_EQ(bytes.a, 255);
}

TEST(ColorTest, DefaultIsOpaqueBlack) {
  const CColor c;
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 255);
  const CColor red_only(Uint8{7});
  EXPECT_EQ(red_only.r, 7);
  EXPECT_EQ(red_only.a, 255);
}

TEST(ColorTest, PackedWordIsArgb8888) {
  const CColor c(0x80FA2E1Eu);
  EXPECT_EQ(c.a, 0x80);
  EXPECT_EQ(c.r, 0xFA);
  EXPECT_EQ(c.g, 0x2E);
  EXPECT_EQ(c.b, 0x1E);

  // Read back as a little-endian word, the bytes give the same value, and
  // SDL's own decoding of that word as ARGB8888 agrees channel by channel.
  Uint32 word = 0;
  std::memcpy(&word, &c, sizeof word);
  EXPECT_EQ(word, 0x80FA2E1Eu);
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(format, nullptr);
  Uint8 r, g, b, a;
  SDL_GetRGBA(word, format, &r, &g, &b, &a);
  SDL_FreeFormat(format);
  EXPECT_EQ(r, 0xFA);
  EXPECT_EQ(g, 0x2E);
  EXPECT_EQ(b, 0x1E);
  EXPECT_EQ(a, 0x80);
}

}  // namespace
