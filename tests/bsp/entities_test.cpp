// The entities reader and writer: the shipped maps, the player start, text
// written and read back, and damaged text and files named with the reason.

#include "bsp/entities.h"
#include "draw_fixture.h"

namespace {

// Checks the path from entity text to a camera: the text is parsed into blocks of key and value
// pairs, the player start is looked up among them, and the pairs are written out and parsed again.
// Text comes either from a string or from the entities lump of a map file, and the expected errors
// are compared word for word, including the line they name. The fixture adds nothing of its own
// and serves for its map bytes and file helpers.
class EntitiesTest : public DrawFixture {};

TEST_F(EntitiesTest, ShippedMapsReadWithTheirPlayerStart) {
  // A start without an angle counts as angle 0, which gives -90 degrees after the turn into engine
  // yaw.
  const struct {
    const char* name;
    float eye[3] = {}, yaw = 0.0f;  // origin (x, y, z) + 22 as engine (x, z + 22, y); angle - 90 degrees
  } maps[] = {
      {"LQ_greenwood.bsp", {65, 50, 2212}, 3.14159265f},      // "65 2212 28", angle 270
      {"q1_cube.bsp", {56, 158, -208}, -3.14159265f / 2.0f},  // "56 -208 136", no angle
  };
  for (const auto& m : maps) {
    const char* name = m.name;
    SCOPED_TRACE(name);
    const std::vector<unsigned char> map = Bytes(name);
    WriteFile("map.bsp", map);
    std::vector<BspEntity> entities;
    std::string error;
    ASSERT_TRUE(ReadBspEntities("map.bsp", &entities, &error)) << error;
    ASSERT_FALSE(entities.empty());
    ASSERT_NE(entities[0].Value("classname"), nullptr);
    EXPECT_STREQ(entities[0].Value("classname"), "worldspawn");
    for (const BspEntity& e : entities)
      EXPECT_NE(e.Value("classname"), nullptr) << "entity at line " << e.line;
    BspStart start;
    ASSERT_TRUE(FindPlayerStart(entities, &start));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(start.eye[i], m.eye[i]);
    EXPECT_FLOAT_EQ(start.yaw, m.yaw);
    // Written and read back: the same entities.
    std::vector<BspEntity> again;
    ASSERT_TRUE(ParseBspEntities(WriteBspEntities(entities), &again, &error)) << error;
    ASSERT_EQ(again.size(), entities.size());
    // Pairs are compared by position, so the order of keys must survive as well; the line numbers
    // are not compared.
    for (size_t i = 0; i < entities.size(); ++i) {
      ASSERT_EQ(again[i].pairs.size(), entities[i].pairs.size());
      for (size_t k = 0; k < entities[i].pairs.size(); ++k) {
        EXPECT_EQ(again[i].pairs[k].key, entities[i].pairs[k].key);
        EXPECT_EQ(again[i].pairs[k].value, entities[i].pairs[k].value);
      }
    }
  }
}

TEST_F(EntitiesTest, TextIsReadAsBlocksOfPairsWithCommentsAndTheFirstStartCounts) {
  const char* text =
      "// a map\n{\n\"classname\" \"worldspawn\" // the world\n\"message\" \"a {braced} // text\"\n}\n"
      "{ \"classname\" \"info_player_start\" \"origin\" \"10 20 30\" \"angle\" \"180\" }\n"
      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"1 2 3\"\n}\n";
  std::vector<BspEntity> entities;
  std::string error;
  // The + 1 passes the terminating zero along as part of the text, and the reader must accept it
  // at the end.
  ASSERT_TRUE(ParseBspEntities(std::string_view(text, std::strlen(text) + 1), &entities, &error)) << error;
  ASSERT_EQ(entities.size(), 3u);
  EXPECT_STREQ(entities[0].Value("message"), "a {braced} // text");
  EXPECT_EQ(entities[1].line, 6);
  EXPECT_EQ(entities[0].Value("origin"), nullptr);
  BspStart start;
  // The first of the two starts wins: "10 20 30" becomes (10, 30 + 22, 20), and angle 180 less 90
  // gives a quarter turn. The second would have given (1, 25, 2).
  ASSERT_TRUE(FindPlayerStart(entities, &start));
  EXPECT_FLOAT_EQ(start.eye[0], 10.0f);
  EXPECT_FLOAT_EQ(start.eye[1], 52.0f);  // file z + the view height
  EXPECT_FLOAT_EQ(start.eye[2], 20.0f);
  EXPECT_FLOAT_EQ(start.yaw, 3.14159265f / 2.0f);
  // Without a start the result is false, yet start is still overwritten: its height goes from 52
  // to 22, the view height above a zero origin.
  EXPECT_FALSE(FindPlayerStart({entities[0]}, &start));
  EXPECT_FLOAT_EQ(start.eye[1], 22.0f);
}

TEST_F(EntitiesTest, DamagedTextAndFilesAreNamedWithTheReason) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"\"classname\" \"worldspawn\"", "line 1: text outside an entity's braces"},
      {"{\n\"classname\" \"worldspawn\"\n", "line 1: the entity has no closing '}'"},
      {"{\n\"classname\"\n\"worldspawn\"\n}", "line 2: a key without a value"},
      {"{\n\"classname\" \"worldspawn\n}", "line 2: a quoted string does not end on its line"},
      {"{\nclassname \"worldspawn\"\n}", "line 2: a key must be a quoted string"},
  };
  for (const auto& c : cases) {
    std::vector<BspEntity> entities;
    std::string error;
    EXPECT_FALSE(ParseBspEntities(c.text, &entities, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::vector<unsigned char> map = Bytes("q1_cube.bsp");
  // The first 50 bytes end inside the header's lump table. In the second file the line is counted
  // from the start of the lump, and the message carries the file name in front.
  const struct {
    std::vector<unsigned char> bytes;
    const char* error;
  } files[] = {
      {std::vector<unsigned char>(map.begin(), map.begin() + 50), "map.bsp: shorter than a map's header"},
      {WithLump(map, LUMP_ENTITIES, {'{', '\n', '"', 'a', '"', '\n'}),
       "map.bsp: entities, line 2: a key without a value"},
  };
  for (const auto& f : files) {
    WriteFile("map.bsp", f.bytes);
    std::vector<BspEntity> entities;
    std::string error;
    EXPECT_FALSE(ReadBspEntities("map.bsp", &entities, &error));
    EXPECT_EQ(error, f.error);
  }
  // Overwrites the length in the lump's table entry with the size of the whole file. As the lump
  // starts after the header, its end then falls beyond the last byte.
  StoreLe32(map.data() + 8 + 8 * LUMP_ENTITIES, static_cast<uint32_t>(map.size()));
  WriteFile("map.bsp", map);
  std::vector<BspEntity> entities;
  std::string error;
  EXPECT_FALSE(ReadBspEntities("map.bsp", &entities, &error));
  EXPECT_EQ(error, "map.bsp: the entities lump lies outside the file");
  // The same error string is passed again, so the exact match also shows that the new message
  // replaces the old one.
  EXPECT_FALSE(ReadBspEntities("absent.bsp", &entities, &error));
  EXPECT_EQ(error, "absent.bsp: not found");
}

}  // namespace
