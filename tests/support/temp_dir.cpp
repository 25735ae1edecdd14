#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  path_ = std::string(base != nullptr ? base : "/tmp") + "/julia-test-XXXXXX";
  std::string made = path_;
  made_ = mkdtemp(made.data()) != nullptr;
  const int error = errno;
  // Without a folder the path keeps its XXXXXX and names none, so a test's
  // files cannot land in the parent either.
  if (made_) {
    path_ = made;
  } else {
    ADD_FAILURE() << "cannot make a folder like " << path_ << ": "
                  << std::strerror(error);
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (made_) std::filesystem::remove_all(path_, ignored);
}
