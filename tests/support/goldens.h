#ifndef JULIA_TESTS_SUPPORT_GOLDENS_H_
#define JULIA_TESTS_SUPPORT_GOLDENS_H_

#include <cstddef>
#include <string>

// The program's frames as every build on every platform must draw them,
// each kept as the SHA-256 of its bytes: 640 x 480 pixels, top row first,
// each pixel b, g, r, a as the texture is uploaded. They stand once, in
// goldens.sha256, in sha256sum's own format, so that scripts check a frame
// with sha256sum itself; CMake hands them to the tests from there.

// The finished image: the 64th frame ("finished.raw" in goldens.sha256).
inline constexpr char kFinishedFrameSha256[] = JULIA_FINISHED_FRAME_SHA256;
// All 64 frames, one after another, as the spy's dump of every upload writes
// them ("all-frames.raw").
inline constexpr char kAllFramesSha256[] = JULIA_ALL_FRAMES_SHA256;

// The SHA-256 of the bytes as sha256sum prints it, 64 lower-case hex digits,
// from sha256sum itself; "" if it could not be run.
std::string Sha256Hex(const void* data, size_t size);

#endif  // JULIA_TESTS_SUPPORT_GOLDENS_H_
