/*
 * Finds the known name closest to an unknown one and offers it as a hint. A source function walks
 * one kind of name (commands, labels, universes or files) and hands each candidate to Consider,
 * which keeps the best so far in a Search record. Sources know nothing of distances, so a new kind
 * of name needs only a new source.
 */
#include "script/suggest.h"

#include <cstring>

#include "core/file.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/text.h"

namespace {

constexpr int32_t SUGGEST_MAX_LENGTH = 64;  // longer names are not compared

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance with ASCII case ignored, a swap of two neighbours counting as
// one edit (optimal string alignment); both at most SUGGEST_MAX_LENGTH.
int32_t Distance(const char* a, int32_t n, const char* b, int32_t m) {
  // Three rows are enough: a swap looks back two rows, the other edits one.
  int32_t rows[3][SUGGEST_MAX_LENGTH + 1];
  int32_t *before = rows[0], *previous = rows[1], *row = rows[2];
  for (int32_t j = 0; j <= m; ++j) previous[j] = j;
  for (int32_t i = 1; i <= n; ++i) {
    row[0] = i;
    for (int32_t j = 1; j <= m; ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      int32_t d = previous[j - 1] + (same ? 0 : 1);
      if (previous[j] + 1 < d) d = previous[j] + 1;
      if (row[j - 1] + 1 < d) d = row[j - 1] + 1;
      // Swap case: the last two characters match crosswise, so the cost is one more than before
      // both. "StratPKF" against "StartPKF" gives 1 here instead of 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]) &&
          before[j - 2] + 1 < d)
        d = before[j - 2] + 1;
      row[j] = d;
    }
    // Rotates the rows, and the oldest is overwritten next. The finished row ends up in previous,
    // which is why the result is read from there, also when n is 0.
    int32_t* done = before;
    before = previous;
    previous = row;
    row = done;
  }
  return previous[m];
}

// How far a name may be from what was meant: a slip of a letter or two.
int32_t Allowed(int32_t length) { return length <= 4 ? 1 : length <= 10 ? 2 : 3; }

struct Search {
  const char* name;
  int32_t length;
  int32_t best;
  char* out;
  int32_t size;
};

void Consider(void* context, const char* candidate) {
  Search& s = *static_cast<Search*>(context);
  const int32_t length = static_cast<int32_t>(std::strlen(candidate));
  // The length limit protects the fixed rows in Distance. An exact match is skipped, since
  // repeating the name would be no hint.
  if (length > SUGGEST_MAX_LENGTH || std::strcmp(candidate, s.name) == 0) return;
  // The distance is at least the difference in length: most names need no comparing.
  if (length - s.length > Allowed(s.length) || s.length - length > Allowed(s.length)) return;
  const int32_t d = Distance(s.name, s.length, candidate, length);
  // On a tie the first candidate visited stays, so the order of a source matters and duplicates do
  // no harm.
  if (d > Allowed(s.length) || d >= s.best) return;
  s.best = d;
  CopyName(s.out, candidate, s.size);
}

}  // namespace

int ClosestName(const char* name, NameSource source, const void* from, char* out, int32_t size) {
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  // Returns before out is written, so callers must test the result before reading it.
  if (length == 0 || length > SUGGEST_MAX_LENGTH || size <= 0) return 0;
  // The starting best is 65, above any distance two names of at most 64 characters can have.
  Search s{name, length, SUGGEST_MAX_LENGTH + 1, out, size};
  out[0] = 0;
  source(from, name, Consider, &s);
  return out[0] != 0;
}

void SuggestName(const char* name, NameSource source, const void* from) {
  char closest[SUGGEST_MAX_LENGTH + 1];
  if (ClosestName(name, source, from, closest, sizeof closest)) ScriptHint("did you mean '%s'?", closest);
}

void EachCommandName(const void*, const char*, NameVisitor visit, void* context) {
  for (int32_t i = 0; i < COMMAND_COUNT; ++i) visit(context, CommandTable()[i].name);
  visit(context, "Include");
}

void EachLabelName(const void*, const char*, NameVisitor visit, void* context) {
  for (const ScriptLabel& label : scriptState.labels) visit(context, label.name);
}

void EachUniverseName(const void*, const char*, NameVisitor visit, void* context) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.universeCount; ++i)
    if (s.universes[i].inUse) visit(context, s.universes[i].name);
  // In check mode the script's own CreateUniverse entries count as well, whether or not such a
  // universe is in use now. A value of 0 marks a command entry, and the first argument is the
  // universe's name.
  if (!s.checking) return;
  visit(context, "global");
  ScriptCommand command;
  for (const ScriptEntry& e : s.entries)
    if (e.value == 0.0f && SplitCommand(e.text, &command) && command.argCount > 0 &&
        std::strcmp(command.name, "CreateUniverse") == 0)
      visit(context, command.args[0]);
}

// Unlike the other sources this one needs the unknown name, which tells the file layer where to
// look.
void EachFileName(const void*, const char* name, NameVisitor visit, void* context) {
  FileEachName(name, visit, context);
}

void ReportMissingFile(const char* file) {
  ReportFileFault(file, FileOpenFailure(file));
  SuggestName(file, EachFileName);
}
