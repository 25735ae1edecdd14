/*
 * Reads the spy's log, whole or while it grows, and picks lines out of it by prefix.
 * SpyLogFollower keeps a byte offset and the unfinished last line between refreshes; Refresh cuts
 * out the whole lines, and Take stores them in order, noting polls and presents on the way.
 */
#include "support/spy_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/child_process.h"

std::vector<std::string> ReadSpyLog(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // A last line without a newline is kept here, while SpyLogFollower holds it back until its
  // newline comes.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SpyLogFollower::Refresh() {
  const int fd = open(path_.c_str(), O_RDONLY);
  // The program may not have made the log yet; a later Refresh starts from the same offset.
  if (fd < 0) return;
  char chunk[1 << 16];
  ssize_t n;
  while ((n = pread(fd, chunk, sizeof chunk, offset_)) > 0) {
    offset_ += n;
    partial_.append(chunk, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos;
         start = end + 1) {
      Take(partial_.substr(start, end - start));
    }
    // What follows the last newline waits: "SDL_Qu" now and "it\n" next time give one line,
    // SDL_Quit.
    partial_.erase(0, start);
  }
  close(fd);
}

void SpyLogFollower::Take(const std::string& line) {
  static const std::string kPoll = "SDL_PollEvent -> ";
  if (line.compare(0, kPoll.size(), kPoll) == 0) {
    // "SDL_PollEvent -> 0x100" leaves "0x100", stored as 256; base 16 accepts the 0x.
    const std::string what = line.substr(kPoll.size());
    polls_.push_back(what == "none" ? 0u
                                    : static_cast<uint32_t>(std::strtoul(
                                          what.c_str(), nullptr, 16)));
  } else if (line == spy::kRenderPresent) {
    ++presents_;
  }
  lines_.push_back(line);
}

size_t SpyLogFollower::Count(const std::string& prefix) const {
  return LinesStartingWith(lines_, prefix).size();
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
