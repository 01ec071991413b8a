// Entities text: tokens are quoted strings and the braces; whitespace and
// comments separate them.

#include "bsp/entities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bsp/bsp_format.h"
#include "core/byte_order.h"
#include "core/file.h"

namespace {

// Loads a map's entity text, parses it into key/value blocks, writes such blocks back as text and
// derives the viewer's start from them. ReadBspEntities locates the lump through the file header
// and hands its text to ParseBspEntities, which moves one Scanner over it from token to token. The
// first error ends the parse with false and a reason that carries a line number. FindPlayerStart
// needs only the parsed list, not the file.
constexpr float PI = 3.14159265f;
constexpr float VIEW_HEIGHT = 22.0f;

// The line count moves only in More, because Quoted stops in front of a newline without consuming
// it.
struct Scanner {
  std::string_view text;
  size_t at = 0;
  int32_t line = 1;

  // Skips whitespace and comments; false at the end.
  bool More() {
    while (at < text.size()) {
      const char c = text[at];
      if (c == '\n') {
        ++line;
        ++at;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\0') {
        ++at;  // the lump often ends in a zero byte
      } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else {
        return true;
      }
    }
    return false;
  }
  // A quoted string at the current position; false when it does not end on its line.
  bool Quoted(std::string* out) {
    // The caller has already seen the opening quote at this position; it is skipped unchecked.
    const size_t start = ++at;
    while (at < text.size() && text[at] != '"' && text[at] != '\n') ++at;
    if (at >= text.size() || text[at] != '"') return false;
    out->assign(text.substr(start, at - start));
    ++at;
    return true;
  }
};

bool Fail(std::string* error, int32_t line, const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "line %d: %s", line, what);
  *error = text;
  return false;
}

}  // namespace

const char* BspEntity::Value(const char* key) const {
  for (const BspEntityPair& p : pairs)
    if (p.key == key) return p.value.c_str();
  return nullptr;
}

// On failure the list keeps the entities completed before the error; the unfinished one is not
// added.
bool ParseBspEntities(std::string_view text, std::vector<BspEntity>* entities, std::string* error) {
  entities->clear();
  Scanner s{text};
  while (s.More()) {
    if (s.text[s.at] != '{') return Fail(error, s.line, "text outside an entity's braces");
    BspEntity entity;
    entity.line = s.line;
    ++s.at;
    for (;;) {
      // Reports the opening brace's line, since the scanner now stands at the end of the text.
      if (!s.More()) return Fail(error, entity.line, "the entity has no closing '}'");
      if (s.text[s.at] == '}') {
        ++s.at;
        break;
      }
      if (s.text[s.at] != '"') return Fail(error, s.line, "a key must be a quoted string");
      BspEntityPair pair;
      if (!s.Quoted(&pair.key)) return Fail(error, s.line, "a quoted string does not end on its line");
      // More may cross newlines while looking for the value, so the key's line is kept to enforce
      // one line per pair and to report the error there.
      const int32_t keyLine = s.line;
      if (!s.More() || s.text[s.at] != '"' || s.line != keyLine)
        return Fail(error, keyLine, "a key without a value");
      if (!s.Quoted(&pair.value)) return Fail(error, s.line, "a quoted string does not end on its line");
      entity.pairs.push_back(std::move(pair));
    }
    entities->push_back(std::move(entity));
  }
  return true;
}

std::string WriteBspEntities(const std::vector<BspEntity>& entities) {
  std::string out;
  for (const BspEntity& e : entities) {
    out += "{\n";
    for (const BspEntityPair& p : e.pairs) out += "\"" + p.key + "\" \"" + p.value + "\"\n";
    out += "}\n";
  }
  return out;
}

bool ReadBspEntities(const char* fileName, std::vector<BspEntity>* entities, std::string* error) {
  const auto refuse = [&](const char* what) {
    *error = std::string(fileName) + ": " + what;
    return false;
  };
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return refuse("not found");
  unsigned char header[BSP_HEADER_SIZE];
  const bool whole = FileRead(header, 1, BSP_HEADER_SIZE, file) == BSP_HEADER_SIZE;
  FileSeek(file, 0, 2);
  const int64_t size = FileTell(file);
  const int32_t offset = static_cast<int32_t>(LoadLe32(header + 4 + 8 * LUMP_ENTITIES));
  const int32_t length = static_cast<int32_t>(LoadLe32(header + 8 + 8 * LUMP_ENTITIES));
  // The sum is 64-bit because two large 32-bit values, such as 2147483647 and 1, would overflow.
  if (!whole || offset < 0 || length < 0 || offset + static_cast<int64_t>(length) > size) {
    FileClose(file);
    return refuse(whole ? "the entities lump lies outside the file" : "shorter than a map's header");
  }
  std::string text(static_cast<size_t>(length), '\0');
  FileSeek(file, offset, 0);
  // An empty lump needs no read and parses to an empty list.
  const bool read = length == 0 || FileRead(text.data(), 1, length, file) == length;
  FileClose(file);
  if (!read) return refuse("the entities lump cannot be read");
  std::string reason;
  if (!ParseBspEntities(text, entities, &reason)) return refuse(("entities, " + reason).c_str());
  return true;
}

// The first matching entity wins. Origin "480 -352 88" with angle "90" gives the eye (480, 110,
// -352), height second, and yaw 0.
bool FindPlayerStart(const std::vector<BspEntity>& entities, BspStart* start) {
  *start = BspStart{{0.0f, VIEW_HEIGHT, 0.0f}, -PI / 2.0f};
  for (const BspEntity& e : entities) {
    const char* name = e.Value("classname");
    if (!name || std::strcmp(name, "info_player_start") != 0) continue;
    float x = 0.0f, y = 0.0f, z = 0.0f, angle = 0.0f;
    // Coordinates that sscanf cannot read stay 0, so a short origin is accepted.
    if (const char* origin = e.Value("origin")) std::sscanf(origin, "%f %f %f", &x, &y, &z);
    if (const char* a = e.Value("angle")) angle = std::strtof(a, nullptr);
    *start = BspStart{{x, z + VIEW_HEIGHT, y}, angle * PI / 180.0f - PI / 2.0f};
    return true;
  }
  return false;
}
