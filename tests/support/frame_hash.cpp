// frame_hash: the FNV-1a 64 of a file of raw frames, as the tests' goldens
// (goldens.h) keep them, for scripts and tests outside C++.
//
//   frame_hash FILE
//       prints the hash of FILE's bytes as 16 lower-case hex digits and a
//       newline; exit status 0.
//   frame_hash --expect finished FILE
//   frame_hash --expect all-frames FILE
//       prints the same, and exits 0 only when it is the golden of the
//       finished frame (kFinishedFrameFnv1a) or of all 64 frames one after
//       another (kAllFramesFnv1a); otherwise says on standard error what the
//       file holds instead, and exits 1.
//
// Status 2: a file that cannot be read, or arguments other than these.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/goldens.h"

namespace {

struct Golden {
  const char* name;  // as --expect takes it
  const char* hash;
  const char* what;
};

const Golden kGoldens[] = {
    {"finished", kFinishedFrameFnv1a, "the finished frame"},
    {"all-frames", kAllFramesFnv1a, "all 64 frames"},
};

int Usage() {
  std::fputs(
      "usage: frame_hash [--expect finished|all-frames] FILE\n"
      "Prints the FNV-1a 64 of FILE; with --expect, exits 0 only when it is "
      "that golden.\n",
      stderr);
  return 2;
}

// The whole file; false if it cannot be read.
bool ReadAll(const char* path, std::string* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes->append(chunk, n);
  }
  const bool read = std::ferror(file) == 0;
  const int error = errno;
  std::fclose(file);
  errno = error;
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  const Golden* expected = nullptr;
  if (argc == 4 && std::strcmp(argv[1], "--expect") == 0) {
    for (const Golden& golden : kGoldens) {
      if (std::strcmp(argv[2], golden.name) == 0) expected = &golden;
    }
    if (expected == nullptr) return Usage();
  } else if (argc != 2 || argv[1][0] == '-') {
    return Usage();
  }
  const char* path = argv[argc - 1];

  std::string bytes;
  if (!ReadAll(path, &bytes)) {
    std::fprintf(stderr, "frame_hash: cannot read %s: %s\n", path,
                 std::strerror(errno));
    return 2;
  }
  const std::string hash = Fnv1aHex(bytes.data(), bytes.size());
  std::printf("%s\n", hash.c_str());
  // The hash first, then why it is not the one expected.
  std::fflush(stdout);
  if (expected == nullptr || hash == expected->hash) return 0;
  std::fprintf(stderr, "frame_hash: %s, %zu bytes, has FNV-1a %s; %s has %s\n",
               path, bytes.size(), hash.c_str(), expected->what,
               expected->hash);
  return 1;
}
