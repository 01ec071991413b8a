// Scripts, includes and checked files read from the "data.vm" archive.

#include <string>
#include <vector>

#include "core/file.h"
#include "lib/archive_writer.h"
#include "script/check.h"
#include "script/music_commands.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script_fixture.h"

namespace {

ArchiveInput Member(const std::string& name, const std::string& text, ArchiveMethodChoice method) {
  ArchiveInput input;
  input.name = name;
  input.contents.assign(text.begin(), text.end());
  input.method = method;
  return input;
}

class ArchiveScriptTest : public ScriptTest {
 protected:
  // Resets the file layer once the new archive is written, so call this before the script is
  // loaded or checked. A failed write ends only this helper: ASSERT_TRUE returns from it and the
  // test body goes on.
  void WriteArchive(const std::vector<ArchiveInput>& members) {
    std::string error;
    ASSERT_TRUE(WriteArchiveFile("data.vm", members, &error)) << error;
    FileLayerReset();
  }
};

TEST_F(ArchiveScriptTest, ScriptAndIncludesFromTheArchive) {
  // Include leaves no entry of its own, so the three entries are CreateUniverse(a), 1 and
  // Goto(end). The label gets index 1, that of the entry after it. part.scr ends in a line comment
  // without a line break, and the text behind the Include must still be read.
  WriteArchive(
      {Member("test.scr", "CreateUniverse(a)\nInclude(part.scr) 1 Goto(end)", ArchiveMethodChoice::Lzrw3),
       Member("part.scr", "[end] // last line comment", ArchiveMethodChoice::Stored)});
  ASSERT_EQ(LoadScript("test.scr"), 1);
  ASSERT_EQ(scriptState.entries.size(), 3);
  EXPECT_STREQ(scriptState.entries[0].text, "CreateUniverse(a)");
  EXPECT_EQ(scriptState.entries[1].value, 1.0f);
  EXPECT_STREQ(scriptState.labels[0].name, "end");
  EXPECT_EQ(scriptState.labels[0].entryIndex, 1);
  EXPECT_TRUE(Exceptions().empty());
}

TEST_F(ArchiveScriptTest, PlainFileWinsOverTheMember) {
  WriteArchive({Member("test.scr", "CreateUniverse(member)", ArchiveMethodChoice::Stored)});
  WriteFile("test.scr", "CreateUniverse(disk)");
  ASSERT_EQ(LoadScript("test.scr"), 1);
  EXPECT_STREQ(scriptState.entries[0].text, "CreateUniverse(disk)");
}

TEST_F(ArchiveScriptTest, CheckFindsFilesInTheArchive) {
  // The explicit length of 26 keeps the zero bytes: 14 of file header, 8 of track header, 4 of
  // end-of-track event. view.cam is six 4-byte zeros, a full set of finite values.
  WriteArchive({Member("song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26),
                       ArchiveMethodChoice::Stored),
                Member("view.cam", std::string(24, '\0'), ArchiveMethodChoice::Lzrw3)});
  WriteFile("test.scr", "LoadMidi(song.mid) SetCam(view.cam) LoadIns(bank.ins) Terminate()");
  RegisterMusicCommands();
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckScript("test.scr"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "test.scr:1: LoadIns(bank.ins): File 'bank.ins' not found on disk or in the archive!\n");
}

}  // namespace
