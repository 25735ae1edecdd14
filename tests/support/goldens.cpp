/*
 * Hashes bytes by writing them to a temporary file, running sha256sum on it and keeping the first
 * 64 characters of its output. The file is removed whether or not the tool succeeded.
 */
#include "support/goldens.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/child_process.h"

namespace {

// Writes the bytes to a new file under $TMPDIR (or /tmp); "" on failure.
std::string WriteTemporaryFile(const void* data, size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/julia-sha256-XXXXXX";
  // mkstemp replaces the XXXXXX in place, so path then names the created file.
  const int fd = mkstemp(&path[0]);
  if (fd < 0) return "";
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  const bool written =
      file != nullptr && std::fwrite(data, 1, size, file) == size;
  // fclose comes first so that it runs even after a short write; it flushes buffered bytes, so its
  // failure also means an incomplete file.
  if ((file != nullptr && std::fclose(file) != 0) || !written) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

std::string Sha256Hex(const void* data, size_t size) {
  const std::string path = WriteTemporaryFile(data, size);
  if (path.empty()) return "";
  const ChildResult result = RunHostProgram("sha256sum", {path}, {});
  unlink(path.c_str());
  // sha256sum prints "<hash>  <path>".
  if (!result.exited || result.status != 0 || result.out.size() < 64) {
    return "";
  }
  return result.out.substr(0, 64);
}
