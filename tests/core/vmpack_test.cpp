// The archive tool, run as a program: create, list, extract, verify, refusals.
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "core_test_env.h"

namespace {

// Drives the vmpack program through the shell and judges it by exit status, printed text and the
// files it leaves. Vmpack runs one command and returns a ToolRun, whose status is -1 when the
// program could not be started or did not exit normally, so that it differs from the 0 and 1 the
// tests expect. Slurp reads files back for comparison. Tool and tests use the same relative paths,
// so both depend on the current folder, and later steps in a test build on files left by earlier
// ones.
struct ToolRun {
  int status;
  std::string output;  // standard output and error together
};

ToolRun Vmpack(const std::string& args) {
  // The shell splits args at spaces, so names passed here must not need quoting. Joining the error
  // stream to standard output lets one pipe catch both.
  const std::string command = std::string(VELMORA_BINARY_DIR) + "/tools/vmpack/vmpack " + args + " 2>&1";
  ToolRun run{-1, ""};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose waits for the program and gives a wait status, not an exit code. A death by signal has
  // no exit code and becomes -1.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// against the expected text.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VmpackTest : public CoreFileTest {};

TEST_F(VmpackTest, CreateListExtractVerify) {
  std::filesystem::create_directories("show/sub");
  std::string text;
  for (int i = 0; i < 300; ++i) text += "FxOn(fade, white, 0, 100, 2)\n";
  WriteFile("show/test.scr", TextBytes(text));
  WriteFile("show/sub/noise.bin", {0x13, 0x77, 0x01, 0xF0, 0x44});
  WriteFile("extra.txt", TextBytes("loose"));
  std::filesystem::create_directories("more");
  WriteFile("more/m.txt", TextBytes("through a link"));
  // The link target is resolved from the folder holding the link, so ../more inside show means the
  // more folder beside it.
  std::filesystem::create_directory_symlink("../more", "show/linked");

  ToolRun run = Vmpack("create pack.vm show extra.txt");
  ASSERT_EQ(run.status, 0) << run.output;
  run = Vmpack("list pack.vm");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("     3 "), std::string::npos) << run.output;  // the script compresses
  // Both sizes are 5: these bytes gain nothing from compression and are stored as they are. The
  // name lacks the leading show/, since a packed folder's own name is not part of its members'
  // names.
  EXPECT_NE(run.output.find("     0          5          5  sub/noise.bin"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("extra.txt"), std::string::npos);
  EXPECT_NE(run.output.find("  linked/m.txt"), std::string::npos) << run.output;  // a linked folder is packed
  EXPECT_EQ(Slurp("pack.vm").substr(0, 8), "VMPACK01");

  run = Vmpack("verify pack.vm");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 members OK"), std::string::npos) << run.output;

  run = Vmpack("extract pack.vm out");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "wrote 4 members into out\n");
  EXPECT_EQ(Slurp("out/test.scr"), text);
  EXPECT_EQ(Slurp("out/sub/noise.bin"), Slurp("show/sub/noise.bin"));
  EXPECT_EQ(Slurp("out/extra.txt"), "loose");
  EXPECT_EQ(Slurp("out/linked/m.txt"), "through a link");

  // Files already there are not replaced unless asked, and then nothing at all is written.
  WriteFile("out/test.scr", TextBytes("edited"));
  // With extra.txt gone, three of the four members are present. A tool that skipped only those
  // three would bring it back, which the exists check below would show.
  std::filesystem::remove("out/extra.txt");
  run = Vmpack("extract pack.vm out");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.output.find("'out': 3 of the archive's members are already there (linked/m.txt, sub/noise.bin, "
                      "test.scr): nothing written; --overwrite replaces them"),
      std::string::npos)
      << run.output;
  EXPECT_EQ(Slurp("out/test.scr"), "edited");
  EXPECT_FALSE(std::filesystem::exists("out/extra.txt"));
  run = Vmpack("extract --overwrite pack.vm out");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "wrote 4 members into out\n");
  EXPECT_EQ(Slurp("out/test.scr"), text);
  EXPECT_EQ(Slurp("out/extra.txt"), "loose");

  // One member is counted as one.
  EXPECT_EQ(Vmpack("create one.vm extra.txt").output, "one.vm: 1 member\n");
  EXPECT_NE(Vmpack("verify one.vm").output.find("one.vm: 1 member OK"), std::string::npos);
  EXPECT_EQ(Vmpack("extract one.vm single").output, "wrote 1 member into single\n");
  // The command before this one put extra.txt into single, so repeating it meets exactly one
  // existing member.
  EXPECT_NE(
      Vmpack("extract one.vm single")
          .output.find("'single': 1 of the archive's members is already there (extra.txt): nothing written"),
      std::string::npos);

  // The engine finds the members under "data.vm".
  std::filesystem::rename("pack.vm", ARCHIVE_FILE_NAME);
  // Packed as test.scr and opened in capitals, so the lookup has to ignore case. The length is the
  // unpacked size, 300 lines of 29 bytes, 8700 in all.
  FileHandle* h = FileOpen("TEST.SCR", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->length, static_cast<int32_t>(text.size()));
  FileClose(h);
}

TEST_F(VmpackTest, BadInputNamesTheFileAndTheProblem) {
  const std::string longName(64, 'n');
  WriteFile(longName, TextBytes("x"));
  WriteFile("a.txt", TextBytes("x"));
  WriteFile("A.TXT", TextBytes("y"));
  WriteFile("junk.vm", TextBytes("not an archive at all"));
  struct Case {
    std::string args;
    std::string message;
  };
  // The path with '..' leads back to the a.txt that exists here, so it is refused for its form and
  // not as missing. On a case-sensitive file system a.txt and A.TXT are two files, but they make
  // one member name.
  const Case cases[] = {
      {"create x.vm " + longName, "'" + longName + "': member name longer than 63 characters"},
      {"create x.vm ../" + dir_.filename().string() + "/a.txt", "would escape the target folder"},
      {"create x.vm missing.txt", "'missing.txt': no such file or folder"},
      {"create x.vm a.txt A.TXT", "same member name"},
      {"list junk.vm", "'junk.vm': not an archive"},
      {"verify nowhere.vm", "'nowhere.vm': cannot open"},
      {"shrink x.vm", "'shrink': unknown command"},
      {"list", "missing arguments"},
      {"extract --overwrite", "'extract': takes an archive and at most one folder"},
      {"extract x.vm out more", "'extract': takes an archive and at most one folder"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Vmpack(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
  // Names of 56 to 63 characters are packed, with a warning: FileOpen takes at most 55.
  const std::string name56(56, 'w');
  WriteFile(name56, TextBytes("x"));
  const ToolRun warned = Vmpack("create w.vm " + name56);
  EXPECT_EQ(warned.status, 0) << warned.output;
  EXPECT_NE(
      warned.output.find("'" + name56 + "': warning: the show opens names of at most 55 characters only"),
      std::string::npos)
      << warned.output;
  const ToolRun help = Vmpack("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: vmpack"), std::string::npos);
}

TEST_F(VmpackTest, DamageAndEscapingNamesAreRefused) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 10) + " of a text\n";
  // The archive is built directly because create refuses a path with '..', as the test above
  // shows.
  WriteArchive(
      {{"good.txt", TextBytes(text)}, {"../evil.txt", TextBytes("evil")}, {"/abs.txt", TextBytes("abs")}});
  ToolRun run = Vmpack(std::string("extract ") + ARCHIVE_FILE_NAME + " out");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("'../evil.txt': member name with '..' would escape the target folder"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("'/abs.txt': absolute member name"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists("evil.txt"));
  // One refused member makes the whole run fail, yet the good one is still extracted, unlike the
  // refusal to replace existing files, which writes nothing.
  EXPECT_EQ(Slurp("out/good.txt"), text);

  // Links already in the target folder, to a folder or a file outside, are not written through.
  std::filesystem::create_directories("outside");
  std::filesystem::create_directories("linked");
  std::filesystem::create_directory_symlink("../outside", "linked/dir");
  // The target does not exist yet. Writing through this link would create it in outside, so the
  // empty-folder check below covers this case too.
  std::filesystem::create_symlink("../outside/file.txt", "linked/file.txt");
  const std::string links = "links.vm";
  std::string error;
  ASSERT_TRUE(WriteArchiveFile(links,
                               {{"dir/x.txt", TextBytes("x")},
                                {"dir/new/y.txt", TextBytes("y")},
                                {"file.txt", TextBytes("f")},
                                {"plain.txt", TextBytes("p")}},
                               &error))
      << error;
  run = Vmpack("extract " + links + " linked");
  EXPECT_EQ(run.status, 1);
  for (const char* name : {"'dir/x.txt'", "'dir/new/y.txt'", "'file.txt'"})
    EXPECT_NE(run.output.find(std::string(name) + ": member path runs through a symbolic link"),
              std::string::npos)
        << name << ": " << run.output;
  EXPECT_TRUE(std::filesystem::is_empty("outside"));
  EXPECT_EQ(Slurp("linked/plain.txt"), "p");

  // Damage the compressed member: its stored bytes start right after the header.
  std::string bytes = Slurp(ARCHIVE_FILE_NAME);
  // Replaces 60 bytes by 60, so the file keeps its size and later offsets still hold; only the
  // member's data is wrong.
  bytes.replace(ARCHIVE_HEADER_SIZE + 40, 60, 60, '\xFF');
  WriteFile(ARCHIVE_FILE_NAME, {bytes.begin(), bytes.end()});
  run = Vmpack(std::string("verify ") + ARCHIVE_FILE_NAME);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("member 'good.txt': LZRW3 data corrupt"), std::string::npos) << run.output;

  // One name held by two records (letters compared case-blind, as the show opens them).
  WriteArchive({{"test.scr", TextBytes("1 Terminate()")},
                {"load.scr", TextBytes("x")},
                {"Test.scr", TextBytes("2 Terminate()")},
                {"load.scr", TextBytes("y")}});
  run = Vmpack(std::string("verify ") + ARCHIVE_FILE_NAME);
  EXPECT_EQ(run.status, 1);
  // Records are counted from 1 in the order written: test.scr is 1, load.scr 2, Test.scr 3 and the
  // second load.scr 4.
  EXPECT_NE(run.output.find("member 'Test.scr' is named twice (directory records 1 and 3): the show reads "
                            "only record 1"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("member 'load.scr' is named twice (directory records 2 and 4)"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("members OK"), std::string::npos) << run.output;
}

}  // namespace
