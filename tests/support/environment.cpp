/*
 * Applies the entries in order to the calling process, splitting each at its first '=', so a later
 * entry for the same name wins.
 */
#include "support/environment.h"

#include <cstdlib>

void ApplyEnv(const std::vector<std::string>& env) {
  for (const std::string& entry : env) {
    const size_t eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    const std::string value = entry.substr(eq + 1);
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}
