#ifndef JULIA_TESTS_SUPPORT_ENVIRONMENT_H_
#define JULIA_TESTS_SUPPORT_ENVIRONMENT_H_

#include <string>
#include <vector>

// Sets each NAME=VALUE of `env` in this process's environment, and removes
// each NAME= (an empty value): how a child process started by the tests
// gets the environment they give it.
void ApplyEnv(const std::vector<std::string>& env);

#endif  // JULIA_TESTS_SUPPORT_ENVIRONMENT_H_
