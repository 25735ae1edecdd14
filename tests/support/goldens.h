#ifndef JULIA_TESTS_SUPPORT_GOLDENS_H_
#define JULIA_TESTS_SUPPORT_GOLDENS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The program's frames as x86-64 draws them, each kept as the FNV-1a 64 of
// its bytes: 640 x 480 pixels, top row first, each pixel b, g, r, a as the
// texture is uploaded. Every build on every platform must draw the same.

// The finished image: the 64th frame.
inline constexpr char kFinishedFrameFnv1a[] = "ae9e6f84e854ab37";
// All 64 frames, one after another, as the spy's JULIA_SPY_DUMP_ALL writes
// them.
inline constexpr char kAllFramesFnv1a[] = "66162da078d5953e";

// FNV-1a 64 over the bytes, as 16 lower-case hex digits.
inline std::string Fnv1aHex(const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(hash));
  return hex;
}

#endif  // JULIA_TESTS_SUPPORT_GOLDENS_H_
