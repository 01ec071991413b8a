// The file layer over disk files and "data.vm" members.
#include <cstring>

#include "core_test_env.h"

namespace {

// FILE_CASES builds its expected strings from this text during static initialization, so it must
// stay defined above the table. It is 38 bytes long: the comment ends before the x at 8, the
// carriage return is at 18, the line feeds are at 19 and 28, and the last line starts at 29 with
// no line end.
const std::string TEXT = "/* a **/x line one\r\nline two\nlast line";

// One check that runs unchanged on both kinds of handle. The lambdas capture nothing, which is
// what lets them convert to the plain function pointer.
struct FileCase {
  const char* what;
  // Runs on an open handle of TEXT; returns what it observed, compared with
  // the expectation for the handle's kind.
  std::string (*run)(FileHandle* h);
  // The two expectations stay separate because disk files and members differ on purpose in places,
  // such as seeks past the end, reads at the end and the moment end of file is seen.
  std::string disk;
  std::string member;
};

std::string Str(int v) { return std::to_string(v); }

// In each entry the disk expectation comes first and the member expectation second. Results are
// joined into one string, so a single comparison covers several observations.
const FileCase FILE_CASES[] = {
    {"ten 4-byte items with 6 bytes left give one item",
     [](FileHandle* h) {
       // Position 32 leaves the 6 bytes "t line". Only one whole 4-byte item fits, so the count is
       // 1, yet the 2 odd bytes are still copied and the position ends at 38.
       FileSeek(h, static_cast<int32_t>(TEXT.size()) - 6, 0);
       // Room for all ten items asked for, and zero-filled so that the 6 bytes read end as a C
       // string.
       char buffer[40] = {};
       const int items = FileRead(buffer, 4, 10, h);
       return Str(items) + ":" + std::string(buffer) + ":" + Str(FileTell(h));
     },
     "1:t line:" + Str(static_cast<int>(TEXT.size())), "1:t line:" + Str(static_cast<int>(TEXT.size()))},
    {"seek to the end and tell gives the length",
     [](FileHandle* h) {
       FileSeek(h, 0, 2);
       return Str(FileTell(h));
     },
     Str(static_cast<int>(TEXT.size())), Str(static_cast<int>(TEXT.size()))},
    {"seek from the start to the length or beyond stops at the last byte of a member",
     [](FileHandle* h) {
       // A member stops at 37, its last byte, when the seek counts from the start, while a disk
       // file accepts 38 and even 1000.
       FileSeek(h, static_cast<int32_t>(TEXT.size()), 0);
       const int a = FileTell(h);
       FileSeek(h, 1000, 0);
       const int b = FileTell(h);
       // Counted from the end, a member may reach its full length of 38, one further than a seek
       // from the start allows. The disk position becomes 1038.
       FileSeek(h, 1000, 2);
       return Str(a) + "," + Str(b) + "," + Str(FileTell(h));
     },
     Str(static_cast<int>(TEXT.size())) + ",1000," + Str(1000 + static_cast<int>(TEXT.size())),
     Str(static_cast<int>(TEXT.size()) - 1) + "," + Str(static_cast<int>(TEXT.size()) - 1) + "," +
         Str(static_cast<int>(TEXT.size()))},
    {"relative and negative seeks",
     [](FileHandle* h) {
       FileSeek(h, 5, 0);
       // 5 plus 3 lands on 8, the x. The later seek of -4 from the end lands on 34, the l of
       // "line", and reading it leaves the position at 35.
       FileSeek(h, 3, 1);
       const int c = FileGetc(h);
       FileSeek(h, -4, 2);
       const int d = FileGetc(h);
       FileSeek(h, -100, 1);  // a member clamps to 0; a disk seek fails and stays put
       return std::string(1, static_cast<char>(c)) + std::string(1, static_cast<char>(d)) + Str(FileTell(h));
     },
     "xl" + Str(static_cast<int>(TEXT.size()) - 3), "xl0"},
    {"getc at the end",
     [](FileHandle* h) {
       // At the end a disk file returns -1 but a member returns 0, so a 0 from a member cannot be
       // told from a zero byte without asking for the position or FileEof.
       FileSeek(h, 0, 2);
       return Str(FileGetc(h)) + "," + Str(FileGetc(h)) + "," + Str(FileRead(nullptr, 1, 1, h));
     },
     "-1,-1,0", "0,0,0"},
    {"end of file is seen only after a read hits it on disk",
     [](FileHandle* h) {
       FileSeek(h, static_cast<int32_t>(TEXT.size()) - 1, 0);
       const int last = FileGetc(h);
       // Reading the last byte already puts a member at its end. A disk file needs the failed read
       // that follows before it reports the end.
       const int atEnd = FileEof(h) != 0;
       FileGetc(h);
       return Str(last) + "," + Str(atEnd) + "," + Str(FileEof(h) != 0);
     },
     Str('e') + ",0,1", Str('e') + ",1,1"},
    {"skip past */ after two asterisks",
     [](FileHandle* h) {
       // The text has two asterisks before the slash, at 5 and 6. A matcher that gave up at the
       // second one without trying it as a new start would run past the match that ends at 8.
       SkipPast("*/", h);
       // Taken before the FileGetc below, which moves the position.
       const int at = FileTell(h);
       return Str(at) + std::string(1, static_cast<char>(FileGetc(h)));
     },
     "8x", "8x"},
    {"skip past text that never comes stops at the end",
     [](FileHandle* h) {
       SkipPast("zzz", h);
       return Str(FileTell(h));
     },
     Str(static_cast<int>(TEXT.size())), Str(static_cast<int>(TEXT.size()))},
    {"skip line stops after the carriage return, then after the line feed",
     [](FileHandle* h) {
       // This stops at 19, between the carriage return and the line feed, so the next byte read is
       // 10. The second call then skips "line two" and its line feed to 29.
       SkipLine(h);
       const int first = FileGetc(h);
       SkipLine(h);
       const int second = FileGetc(h);
       return Str(first) + "," + std::string(1, static_cast<char>(second));
     },
     "10,l", "10,l"},
    {"skip line on the last line without a line end stops at the end",
     [](FileHandle* h) {
       // Four calls are needed for three lines, because the line feed after the carriage return
       // counts as a line of its own: the stops are 19, 20, 29 and 38.
       SkipLine(h);
       SkipLine(h);
       SkipLine(h);
       SkipLine(h);
       return Str(FileTell(h)) + "," + Str(FileEof(h) != 0);
     },
     Str(static_cast<int>(TEXT.size())) + ",1", Str(static_cast<int>(TEXT.size())) + ",1"},
    {"read all from the middle, then at the end",
     [](FileHandle* h) {
       FileSeek(h, 30, 0);
       int32_t n = -1;
       unsigned char* rest = FileReadAll(h, &n);
       const std::string got =
           rest ? std::string(reinterpret_cast<char*>(rest), static_cast<size_t>(n)) : "null";
       // The caller owns the block that FileReadAll returns. The string above holds its own copy
       // of the bytes, so the block can go now.
       if (rest) pfree(rest);
       unsigned char* none = FileReadAll(h, &n);  // nothing left: null, and the position stays at the end
       // The "10" in the expectation is two results: 1 for the null pointer and 0 for the length.
       // The first read left n at 8, so the 0 shows that the second call set it.
       return got + ":" + Str(none == nullptr) + Str(n) + ":" + Str(FileTell(h)) + ":" + Str(FileGetc(h));
     },
     TEXT.substr(30) + ":10:" + Str(static_cast<int>(TEXT.size())) + ":-1",
     TEXT.substr(30) + ":10:" + Str(static_cast<int>(TEXT.size())) + ":0"},
    {"writes to a read handle do nothing",
     [](FileHandle* h) {
       const int w = FileWrite("ab", 1, 2, h);
       return Str(w) + "," + Str(FilePutc('q', h) == 'q');
     },
     "0,0", "0,0"},
};

class FileLayerTest : public CoreFileTest {};

// Each name exists in one place only, so the name decides which kind of handle opens. Every case
// gets a fresh handle, so no position or end-of-file state carries over.
TEST_F(FileLayerTest, CasesOnDiskFileAndMember) {
  WriteFile("disk.txt", TextBytes(TEXT));
  WriteArchive({{"member.txt", TextBytes(TEXT)}});
  for (const FileCase& c : FILE_CASES) {
    for (const char* name : {"disk.txt", "member.txt"}) {
      FileHandle* h = FileOpen(name, "rb");
      ASSERT_NE(h, nullptr) << name;
      const bool member = h->kind == FILE_KIND_MEMBER;
      EXPECT_EQ(member, std::strcmp(name, "member.txt") == 0);
      EXPECT_EQ(c.run(h), member ? c.member : c.disk) << c.what << " (" << name << ")";
      // The return value tells the kinds apart: 1 for a member, 0 for a disk file closed without
      // error.
      EXPECT_EQ(FileClose(h), member ? 1 : 0);
    }
  }
}

TEST_F(FileLayerTest, MemberFieldsAndCompressedMember) {
  std::string big;
  // 200 lines of 16 bytes give 3200 bytes that repeat every seven lines, which gives the packer
  // plenty to shorten.
  for (int i = 0; i < 200; ++i) big += "repeated text " + std::to_string(i % 7) + "\n";
  WriteArchive({{"a.txt", TextBytes("abc"), ArchiveMethodChoice::Stored}, {"Big.Txt", TextBytes(big)}});
  FileHandle* h = FileOpen("big.TXT", "rb");  // letters compared case-blind
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FILE_KIND_MEMBER);
  EXPECT_EQ(h->length, static_cast<int32_t>(big.size()));
  // The handle keeps the name as the caller spelled it, not as the directory stores it.
  EXPECT_STREQ(h->name, "big.TXT");
  // A member handle has no stream of its own: it points at the one the file layer holds for the
  // archive.
  EXPECT_EQ(h->stream, fileLayer.archive);
  EXPECT_GT(h->archiveOffset, ARCHIVE_HEADER_SIZE);
  std::string read(big.size(), '\0');
  EXPECT_EQ(FileRead(read.data(), 1, static_cast<int>(big.size()), h), static_cast<int>(big.size()));
  EXPECT_EQ(read, big);
  FileClose(h);

  ArchiveRecord record;
  // Index 1 is Big.Txt, the second member written. It was given no method, so this also shows that
  // the writer's default packs it.
  ArchiveRecordAt(fileLayer.directory, 1, &record);
  EXPECT_EQ(record.method, ARCHIVE_METHOD_LZRW3);
  EXPECT_LT(record.packedSize, record.unpackedSize);
}

TEST_F(FileLayerTest, LookUpRules) {
  WriteFile("same.txt", TextBytes("disk"));
  WriteArchive({{"same.txt", TextBytes("member")},
                {"a_b.txt", TextBytes("x")},
                {"Zebra[1]@\xC4", TextBytes("z")},
                {"empty", {}},
                {std::string(55, 'n'), TextBytes("long")},
                {std::string(56, 'n'), TextBytes("longer")}});
  FileHandle* h = FileOpen("same.txt", "rb");  // the disk file wins
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FILE_KIND_DISK);
  FileClose(h);

  for (const char* mode : {"rb", "RB"}) {  // letters of the name and the mode fold
    FileHandle* ab = FileOpen("A_B.TXT", mode);
    ASSERT_NE(ab, nullptr) << mode;
    FileClose(ab);
  }
  EXPECT_EQ(FileOpen("a-b.txt", "rb"), nullptr);
  // The name holds one character for each wrong pairing tried below. Flipping bit 5 (0x20) would
  // turn [ 0x5B into { 0x7B, @ 0x40 into a backquote 0x60, and 0xC4 into 0xE4.
  FileHandle* z = FileOpen("zEBRA[1]@\xC4", "rb");
  ASSERT_NE(z, nullptr);
  FileClose(z);
  // Only A-Z fold: not the neighbours a bit-5 fold would pair, not Latin-1 letters.
  for (const char* other : {"Zebra{1}@\xC4", "Zebra[1]`\xC4", "Zebra[1]@\xE4"})
    EXPECT_EQ(FileOpen(other, "rb"), nullptr) << other;
  // Members are read-only and want "rb" exactly ("wb" would create a disk file).
  EXPECT_EQ(FileOpen("a_b.txt", "r+b"), nullptr);
  EXPECT_EQ(FileOpen("a_b.txt", "r"), nullptr);
  EXPECT_EQ(FileOpen("missing", "rb"), nullptr);

  FileHandle* empty = FileOpen("empty", "rb");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->length, 0);
  EXPECT_EQ(FileGetc(empty), 0);
  // Stopping at the last byte would mean length - 1, which is -1 here, so an empty member needs
  // the position held at 0.
  FileSeek(empty, 5, 0);
  EXPECT_EQ(FileTell(empty), 0);
  FileClose(empty);

  FileHandle* longest = FileOpen(std::string(55, 'n').c_str(), "rb");
  ASSERT_NE(longest, nullptr);
  FileClose(longest);
  EXPECT_EQ(FileOpen(std::string(56, 'n').c_str(), "rb"), nullptr);  // the handle holds 55
}

// The archive already has a member of this name. Writing must create a disk file beside it, and
// the later read must find "xyz" there and not the member's bytes.
TEST_F(FileLayerTest, WritingGoesToDisk) {
  WriteArchive({{"out.bin", TextBytes("member")}});
  FileHandle* w = FileOpen("out.bin", "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, FILE_KIND_DISK);
  EXPECT_EQ(FileWrite("xy", 1, 2, w), 2);
  EXPECT_EQ(FilePutc('z', w), 'z');
  EXPECT_EQ(FileClose(w), 0);
  FileHandle* r = FileOpen("out.bin", "rb");
  ASSERT_NE(r, nullptr);
  // One byte more than the file holds: the read asks for 4 and gets 3, and the last zero ends the
  // string.
  char buffer[4] = {};
  EXPECT_EQ(FileRead(buffer, 1, 4, r), 3);
  EXPECT_STREQ(buffer, "xyz");
  FileClose(r);
}

TEST_F(FileLayerTest, NoArchiveMeansDiskOnly) {
  WriteFile("disk.txt", TextBytes("x"));
  EXPECT_EQ(FileOpen("member.txt", "rb"), nullptr);
  FileHandle* h = FileOpen("disk.txt", "rb");
  ASSERT_NE(h, nullptr);
  FileClose(h);
  // The flag records that the search was made, not that it succeeded, so it is true while the
  // archive pointer stays null.
  EXPECT_TRUE(fileLayer.archiveLookedFor);
  EXPECT_EQ(fileLayer.archive, nullptr);
}

// Writes a one-member archive whose record and stored bytes are given raw.
void WriteRawArchive(const ArchiveRecord& record, const std::vector<unsigned char>& stored,
                     int32_t directoryOffset = -1, int32_t memberCount = 1) {
  // The header's place is held with zeros and filled in afterwards, since the directory offset is
  // known only once the stored bytes are in.
  std::vector<unsigned char> bytes(ARCHIVE_HEADER_SIZE, 0);
  bytes.insert(bytes.end(), stored.begin(), stored.end());
  ArchiveHeader header{};
  // A negative offset asks for the true one, just after the stored bytes. The member count is
  // written as given, so it can disagree with the single record that follows.
  header.directoryOffset = directoryOffset >= 0 ? directoryOffset : static_cast<int32_t>(bytes.size());
  header.memberCount = memberCount;
  FormatArchiveHeader(header, bytes.data());
  unsigned char raw[ARCHIVE_RECORD_SIZE];
  FormatArchiveRecord(record, raw);
  bytes.insert(bytes.end(), raw, raw + ARCHIVE_RECORD_SIZE);
  CoreFileTest::WriteFile(ARCHIVE_FILE_NAME, bytes);
}

TEST_F(FileLayerTest, VerbatimFlagMember) {
  // The first four bytes are the flag word, and a first byte of 1 marks the rest as unpacked data.
  // The packed size is therefore 7 for 3 bytes of content.
  const std::vector<unsigned char> stored = {1, 0, 0, 0, 'r', 'a', 'w'};
  WriteRawArchive({ARCHIVE_HEADER_SIZE, ARCHIVE_METHOD_LZRW3, 7, 3, "m"}, stored);
  FileHandle* h = FileOpen("m", "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FileGetc(h), 'r');
  EXPECT_EQ(FileGetc(h), 'a');
  EXPECT_EQ(FileGetc(h), 'w');
  FileClose(h);
}

TEST_F(FileLayerTest, BadMembersDoNotOpen) {
  struct BadMember {
    const char* what;
    ArchiveRecord record;
    std::vector<unsigned char> stored;
  };
  // Record fields run offset, method, packed size, unpacked size, name. In the verbatim case, for
  // example, 6 packed bytes less the 4-byte flag word leave 2, while the record claims 3.
  const BadMember cases[] = {
      {"unknown method", {ARCHIVE_HEADER_SIZE, 2, 3, 3, "m"}, {'a', 'b', 'c'}},
      // Sizes beyond the heap: trusting them would end in a StackHeap report instead of null.
      {"stored bytes beyond the file", {ARCHIVE_HEADER_SIZE, 0, 0, 50000000, "m"}, {'a'}},
      {"negative size", {ARCHIVE_HEADER_SIZE, 0, 0, -5, "m"}, {'a'}},
      {"packed shorter than the flag word", {ARCHIVE_HEADER_SIZE, 3, 2, 1, "m"}, {0, 0}},
      {"verbatim block of the wrong size", {ARCHIVE_HEADER_SIZE, 3, 6, 3, "m"}, {1, 0, 0, 0, 'a', 'b'}},
      {"compressed stream too short for its size",
       {ARCHIVE_HEADER_SIZE, 3, 7, 5, "m"},
       {0, 0, 0, 0, 0, 0, 'a'}},
      {"unpacked size beyond what the packed bytes give",
       {ARCHIVE_HEADER_SIZE, 3, 7, 50000000, "m"},
       {0, 0, 0, 0, 0, 0, 'a'}},
      {"unknown flag byte", {ARCHIVE_HEADER_SIZE, 3, 5, 1, "m"}, {2, 0, 0, 0, 'a'}},
  };
  for (const BadMember& c : cases) {
    // Drops the previous round's archive and its memory of members already reported. Without this
    // the new file would not be read, and the repeated name "m" would stay silent.
    FileLayerReset();
    WriteRawArchive(c.record, c.stored);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileOpen("m", "rb"), nullptr) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("velmora: member 'm' of data.vm: ", 0), 0u) << c.what << ": " << said;
    // The first line feed is also the last character, so the message is exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": one line";
    // Opened again (a texture's other names, a check before the load), it is not named again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileOpen("m", "rb"), nullptr) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    // One bad member does not cost the others: the archive stays open. The block count below also
    // shows that the failed opens released their own buffers.
    EXPECT_NE(fileLayer.archive, nullptr) << c.what;
    EXPECT_EQ(StackHeapUsedCount(), 1) << c.what << ": only the directory stays allocated";
  }
}

TEST_F(FileLayerTest, UnreadableArchiveIsTreatedAsAbsent) {
  // A negative count, and one whose records would run far past the end of a file that holds a
  // single record.
  for (int32_t count : {-1, 1000}) {
    FileLayerReset();
    // The offset of -1 keeps the true directory position, so only the count is wrong.
    WriteRawArchive({ARCHIVE_HEADER_SIZE, 0, 1, 1, "m"}, {'a'}, -1, count);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FileOpen("m", "rb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "velmora: data.vm: directory lies outside the file; reading disk files only\n");
    EXPECT_EQ(fileLayer.archive, nullptr) << count;
  }
  FileLayerReset();
  WriteFile(ARCHIVE_FILE_NAME, TextBytes("short"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(FileOpen("m", "rb"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("shorter than the 16-byte header"),
            std::string::npos);
  // Unlike a bad member, a bad header or directory makes the layer drop the whole archive.
  EXPECT_EQ(fileLayer.archive, nullptr);
}

}  // namespace

namespace {

TEST_F(FileLayerTest, ResetAfterTheHeapWasResetReportsNothing) {
  WriteArchive({{"m", TextBytes("x")}});
  FileHandle* h = FileOpen("m", "rb");
  ASSERT_NE(h, nullptr);
  FileClose(h);
  // The order matters: FileLayerReset now runs while its directory pointer refers to a block the
  // heap no longer has, and must still end with that pointer null.
  StackHeapReset();  // the directory block is gone with the heap
  FileLayerReset();
  EXPECT_EQ(fileLayer.archive, nullptr);
  EXPECT_EQ(fileLayer.directory.records, nullptr);
}

}  // namespace
