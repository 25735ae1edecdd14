#ifndef JULIA_TESTS_SUPPORT_TEMP_DIR_H_
#define JULIA_TESTS_SUPPORT_TEMP_DIR_H_

#include <string>

// A fresh empty folder under $TMPDIR (or /tmp) for one test's files, removed
// with everything in it when the object goes. A folder that cannot be made
// fails the running test at once, so no test writes its files elsewhere.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool made_ = false;
};

#endif  // JULIA_TESTS_SUPPORT_TEMP_DIR_H_
