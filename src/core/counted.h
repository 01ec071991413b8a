#pragma once
// A count with its noun, "1 instrument" or "2 instruments", for the lines the
// tools and the shell print; irregular nouns give their plural ("leaf", "leaves").

#include <string>

inline std::string Counted(long long n, const char* one, const char* many = nullptr) {
  return std::to_string(n) + " " + (n == 1 ? one : many ? many : std::string(one) + "s");
}
