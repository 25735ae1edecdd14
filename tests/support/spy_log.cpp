#include "support/spy_log.h"

#include <sstream>

#include "support/child_process.h"

std::vector<std::string> ReadSpyLog(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log,
                                           const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

std::vector<std::string> TailFrom(const std::vector<std::string>& log,
                                  const std::string& prefix) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].compare(0, prefix.size(), prefix) == 0) {
      return std::vector<std::string>(log.begin() + static_cast<long>(i),
                                      log.end());
    }
  }
  return {};
}

std::vector<std::string> Joined(
    std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& lines : lists) {
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return all;
}
