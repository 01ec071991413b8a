#pragma once
// The entities lump of a world map: text of blocks in braces, each holding
// "key" "value" pairs, one block per entity:
//   {
//   "classname" "info_player_start"
//   "origin" "480 -352 88"
//   "angle" "90"
//   }
// A "//" starts a comment that runs to the end of its line. The first entity
// is the world itself ("classname" "worldspawn"). One reader and one writer,
// for the engine's tools and the map compiler alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BspEntityPair {
  std::string key, value;
};

struct BspEntity {
  std::vector<BspEntityPair> pairs;  // in file order
  int32_t line = 0;                  // of its opening brace, from 1

  // The value of the first pair with the key, or null.
  const char* Value(const char* key) const;
};

// false with the reason in *error ("line 7: a key without a value").
bool ParseBspEntities(std::string_view text, std::vector<BspEntity>* entities, std::string* error);

// The text of the entities, in the layout above (what ParseBspEntities reads
// back as the same entities). Keys and values must not hold '"'.
std::string WriteBspEntities(const std::vector<BspEntity>& entities);

// Reads and parses the entities lump of a map file through the file layer
// (plain file or archive member); false with the reason, the file named.
bool ReadBspEntities(const char* fileName, std::vector<BspEntity>* entities, std::string* error);

// Where a viewer stands at the map's first "info_player_start": the eye in
// engine coordinates (its origin raised by 22 units, the view height) and the
// yaw for the view turn (an angle of 0 looks along file x, 90 along file y).
struct BspStart {
  float eye[3];
  float yaw;  // radians
};

// false when no entity is an "info_player_start" (the start is then the
// origin, facing angle 0).
bool FindPlayerStart(const std::vector<BspEntity>& entities, BspStart* start);
