// The script reference (docs/script/) has an entry for every row of the
// command table and the effect table: its form, what it fails with and an
// example. A command or effect added without its entry fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fx/fx.h"
#include "script/command.h"

namespace {

namespace fs = std::filesystem;

// Each "### `Name`" entry of the reference with its text up to the next heading.
std::map<std::string, std::string> ReferenceEntries() {
  std::map<std::string, std::string> entries;
  const fs::path folder = fs::path(VELMORA_SOURCE_DIR) / "docs/script";
  for (const auto& file : fs::directory_iterator(folder)) {
    if (file.path().extension() != ".md") continue;
    std::ifstream in(file.path());
    std::string line, current;
    while (std::getline(in, line)) {
      if (line.rfind("#", 0) == 0) current.clear();
      if (line.rfind("### `", 0) == 0 && line.size() > 6 && line.back() == '`') {
        current = line.substr(5, line.size() - 6);
        EXPECT_EQ(entries.count(current), 0u) << current << " has two entries";
        entries[current];
      } else if (!current.empty()) {
        entries[current] += line + "\n";  // prose wraps: words are searched on one line, see Joined
      }
    }
  }
  return entries;
}

// The text with its line ends as spaces, as the prose reads.
std::string Joined(std::string text) {
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

void ExpectEntry(const std::map<std::string, std::string>& entries, const std::string& name) {
  SCOPED_TRACE(name);
  const auto entry = entries.find(name);
  ASSERT_NE(entry, entries.end()) << "no entry in docs/script/";
  const std::string& text = entry->second;
  EXPECT_NE(text.find("Form: `"), std::string::npos) << "no form";
  EXPECT_NE(Joined(text).find("Fails with"), std::string::npos) << "no failure texts";
  const size_t open = text.find("```\n");
  EXPECT_NE(open, std::string::npos) << "no example";
  if (open != std::string::npos) {
    EXPECT_NE(text.find("```\n", open + 4), std::string::npos) << "open example";
  }
}

TEST(ReferenceTest, EveryCommandAndEveryEffectHasItsEntry) {
  const std::map<std::string, std::string> entries = ReferenceEntries();
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) ExpectEntry(entries, CommandTable()[i].name);
  ExpectEntry(entries, "Include");
  for (int32_t i = 0; i < FX_TYPE_COUNT; ++i) {
    ExpectEntry(entries, FxTypes()[i].name);
    // An effect whose count is checked gives its form, which the reference shows as written.
    const FxOps& ops = *FxTypes()[i].ops;
    for (const char* form : {ops.initForm, ops.onForm})
      if (form && entries.count(FxTypes()[i].name)) {
        EXPECT_NE(Joined(entries.at(FxTypes()[i].name)).find(form), std::string::npos)
            << FxTypes()[i].name << ": " << form;
      }
  }
  EXPECT_EQ(entries.size(), static_cast<size_t>(COMMAND_COUNT + 1 + FX_TYPE_COUNT)) << "an entry for nothing";
}

}  // namespace
