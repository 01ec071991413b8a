#include <cstdio>
#include <cstring>

// Placeholder entry until the shell lands.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora\n");
    return 0;
  }
  std::fprintf(stderr, "scriptfile not found!\n");
  return 1;
}
