#pragma once
// Runs the built program in a folder, with SDL's offscreen and dummy drivers.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct ProgramResult {
  int status;          // exit status, -1 when it did not exit normally
  std::string output;  // standard output and error
};

inline ProgramResult RunProgram(const std::filesystem::path& dir, const std::string& args) {
  const std::string command = "cd '" + dir.string() +
                              "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                              std::string(VELMORA_BINARY_DIR) + "/velmora' " + args + " >output.txt 2>&1";
  int raw = std::system(command.c_str());
  std::ifstream in(dir / "output.txt");
  std::stringstream text;
  text << in.rdbuf();
  return ProgramResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// The same with standard output apart: output holds standard error only.
inline ProgramResult RunProgramSplit(const std::filesystem::path& dir, const std::string& args,
                                     std::string* standardOutput) {
  const std::string command =
      "cd '" + dir.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
      std::string(VELMORA_BINARY_DIR) + "/velmora' " + args + " >stdout.txt 2>stderr.txt";
  int raw = std::system(command.c_str());
  auto read = [&](const char* name) {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  *standardOutput = read("stdout.txt");
  return ProgramResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("stderr.txt")};
}

// What a shell command prints on standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// A clean folder of its own for the running test.
inline std::filesystem::path TestFolder(const char* suite) {
  auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "tests/shell" / suite /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
