#ifndef JULIA_TESTS_SUPPORT_SPY_LOG_H_
#define JULIA_TESTS_SUPPORT_SPY_LOG_H_

#include <string>
#include <vector>

// The lines the SDL spy logged, one per SDL call, in call order.
std::vector<std::string> ReadSpyLog(const std::string& path);

// The lines that begin with `prefix`.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log,
                                           const std::string& prefix);

// The log from the first line that begins with `prefix` to the end, or empty.
std::vector<std::string> TailFrom(const std::vector<std::string>& log,
                                  const std::string& prefix);

#endif  // JULIA_TESTS_SUPPORT_SPY_LOG_H_
