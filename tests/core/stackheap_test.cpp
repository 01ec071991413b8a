#include "core/stackheap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal.h"

#if STACK_HEAP_POISONED
#include <sanitizer/asan_interface.h>
#endif

namespace {

std::vector<std::string> reports;

// Lets a test touch a block's slack, which sanitizer builds keep unaddressable.
void OpenSlack(void* block, size_t size) {
#if STACK_HEAP_POISONED
  ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
  (void)block, (void)size;
#endif
}

// A null message is stored as an empty text, because a std::string must not be built from a null
// pointer.
void RecordReport(const char* message) { reports.emplace_back(message ? message : ""); }

class StackHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    // Installed before the heap starts, so that complaints from StackHeapInit are recorded too.
    previous_ = SetFatalExitHandler(RecordReport);
    // StackHeapInit does nothing on a heap that is already set up; without the reset, blocks left
    // by the test before would remain.
    StackHeapReset();
    testing::internal::CaptureStdout();
    StackHeapInit(STACK_HEAP_SIZE);
    initOutput_ = testing::internal::GetCapturedStdout();
  }
  void TearDown() override { SetFatalExitHandler(previous_); }

  static int32_t SizeOf(void* p) {
    for (int32_t i = 0; i < stackHeap.n_elements; ++i)
      if (stackHeap.area + stackHeap.elements[i].offset == p) return stackHeap.elements[i].size;
    return -1;
  }
  static std::string Report(const char* message) {
    return "Stackheap exception: [" + std::string(message) +
           "]\nn_elements = " + std::to_string(stackHeap.n_elements);
  }

  FatalExitHandler previous_ = nullptr;
  std::string initOutput_;
};

TEST_F(StackHeapTest, InitialisesOnceAndReports) {
  EXPECT_EQ(initOutput_, "+ 20 MB heap allocated.\n");
  EXPECT_EQ(stackHeap.n_elements, 1);
  EXPECT_EQ(stackHeap.heapSize + stackHeap.skip, STACK_HEAP_SIZE);
  EXPECT_EQ(StackHeapInit(123), 1);  // already initialised: no complaint about the size
  EXPECT_TRUE(reports.empty());
}

TEST_F(StackHeapTest, QuietStartWritesNothingButReportsAWrongSize) {
  StackHeapReset();
  testing::internal::CaptureStdout();
  EXPECT_EQ(StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(stackHeap.heapSize + stackHeap.skip, STACK_HEAP_SIZE);
  EXPECT_NE(pmalloc(100), nullptr);
  EXPECT_TRUE(reports.empty());

  StackHeapReset();
  testing::internal::CaptureStdout();
  StackHeapInit(1000, /*quiet=*/true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(reports.size(), 1u);  // quiet hides the greeting, never an error
  EXPECT_EQ(reports[0],
            "Stackheap exception: [Please define stack-size as STACK_HEAP_SIZE!]\nn_elements = 1");
}

TEST_F(StackHeapTest, WrongSizeIsReportedAndTheStandardSizeKept) {
  StackHeapReset();
  testing::internal::CaptureStdout();
  EXPECT_EQ(StackHeapInit(1000), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "+ 0 MB heap allocated.\n");  // the size asked for
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            "Stackheap exception: [Please define stack-size as STACK_HEAP_SIZE!]\nn_elements = 1");
  EXPECT_EQ(stackHeap.heapSize + stackHeap.skip, STACK_HEAP_SIZE);
}

TEST_F(StackHeapTest, BlockSizesCarrySixteenBytesRoundedToEight) {
  struct Case {
    int32_t request, block;
  };
  for (Case c : {Case{1, 24}, Case{8, 24}, Case{9, 32}, Case{16, 32}, Case{17, 40}, Case{1000, 1016}}) {
    void* p = pmalloc(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SizeOf(p), c.block) << "request " << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    pfree(p);
  }
  EXPECT_EQ(stackHeap.n_elements, 1);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StackHeapTest, ZeroAndNegativeSizesGiveNullSilently) {
  EXPECT_EQ(pmalloc(0), nullptr);
  EXPECT_EQ(pmalloc(-5), nullptr);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StackHeapTest, FreedNeighboursMergeBackIntoOneArea) {
  void* a = pmalloc(100);
  void* b = pmalloc(200);
  void* c = pmalloc(300);
  // Three blocks and the free rest behind them.
  EXPECT_EQ(stackHeap.n_elements, 4);
  // B lies between two used blocks and cannot merge yet; freeing A then has to join it with the
  // hole behind.
  pfree(b);
  pfree(a);
  // One free entry covers A and B.
  int freeCovering = 0;
  // Searches the whole table, as an entry's index says nothing about its address.
  for (int32_t i = 0; i < stackHeap.n_elements; ++i) {
    const auto& e = stackHeap.elements[i];
    if (!e.used && stackHeap.area + e.offset == a && e.size == 120 + 216) ++freeCovering;
  }
  EXPECT_EQ(freeCovering, 1);
  // C now has free space on both sides, so this one call must join three areas.
  pfree(c);
  EXPECT_EQ(stackHeap.n_elements, 1);
  EXPECT_EQ(stackHeap.elements[0].size, stackHeap.heapSize);
  EXPECT_EQ(stackHeap.elements[0].used, 0);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StackHeapTest, FirstFitReusesTheLowestHole) {
  void* a = pmalloc(64);
  void* b = pmalloc(64);
  pfree(a);
  // Needs a 48-byte block; the hole has 80.
  void* c = pmalloc(32);  // fits in A's hole, which comes first in table order
  EXPECT_EQ(c, a);
  pfree(c);
  pfree(b);
  EXPECT_EQ(stackHeap.n_elements, 1);
}

// Removing an entry moves the last one into its slot, so table order is not
// address order: after A and B merge, the rest of the area stands second in
// the table, ahead of D's larger hole at a lower address.
TEST_F(StackHeapTest, FirstFitFollowsTableOrderNotAddresses) {
  auto* a = static_cast<unsigned char*>(pmalloc(100));
  void* b = pmalloc(100);
  void* c = pmalloc(100);
  void* d = pmalloc(1000);
  auto* e = static_cast<unsigned char*>(pmalloc(100));
  // D and then B are freed between used neighbours, so neither merges. Only freeing A removes an
  // entry.
  pfree(d);
  pfree(b);
  pfree(a);  // merges with B; the last entry (the rest) moves into B's slot
  EXPECT_EQ(stackHeap.area + stackHeap.elements[1].offset, e + 120);
  // Needs 516 bytes, and A and B together have 240.
  void* p = pmalloc(500);  // too large for A+B, fits D's hole and the rest
  EXPECT_EQ(p, e + 120);
  EXPECT_NE(p, d);
  for (void* q : {p, c, static_cast<void*>(e)}) pfree(q);
  EXPECT_EQ(stackHeap.n_elements, 1);
  EXPECT_TRUE(reports.empty());
}

TEST_F(StackHeapTest, FreeErrors) {
  int local = 0;
  void* a = pmalloc(10);
  pfree(a);
  // Two reports come from this one call, which makes four from three bad calls. A's address is
  // still found because the merged free area starts there.
  pfree(a);
  pfree(&local);
  pfree(static_cast<char*>(a) + 8);
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0], Report("Element free'd twice!"));
  EXPECT_EQ(reports[1], Report("Element to free not pmalloc'd!"));
  EXPECT_EQ(reports[2], Report("Element to free not found!"));
  EXPECT_EQ(reports[3], Report("Element to free not found!"));
}

TEST_F(StackHeapTest, FullHeapReportsRoundedSizeAndHighWaterMark) {
  void* a = pmalloc(1000);
  const int32_t fill = stackHeap.maxFill;
  EXPECT_EQ(pmalloc(STACK_HEAP_SIZE - 100), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  const int32_t block = (STACK_HEAP_SIZE - 100 + 16 + 7) & ~7;
  EXPECT_EQ(reports[0], Report(("stackheap full! (" + std::to_string(block) + " bytes needed, filled up to " +
                                std::to_string(fill) + ")")
                                   .c_str()));
  // Sizes beyond the area, even those whose rounding would overflow, are refused
  // the same way with their rounded size, never wrapped.
  EXPECT_EQ(pmalloc(STACK_HEAP_SIZE + 1), nullptr);
  EXPECT_EQ(pmalloc(INT32_MAX), nullptr);
  ASSERT_EQ(reports.size(), 3u);
  const std::string filled = " bytes needed, filled up to " + std::to_string(fill) + ")";
  EXPECT_EQ(reports[1], Report(("stackheap full! (20000024" + filled).c_str()));
  EXPECT_EQ(reports[2], Report(("stackheap full! (2147483664" + filled).c_str()));
  pfree(a);
}

TEST_F(StackHeapTest, TableLimitOf4096Entries) {
  std::vector<void*> blocks;
  // The free rest takes one entry, so 4095 blocks fill the table. At 24 bytes each they use under
  // 100 KB, so the table runs out and not the space.
  for (int i = 0; i < STACK_HEAP_MAX_ELEMENTS - 1; ++i) blocks.push_back(pmalloc(1));
  EXPECT_EQ(stackHeap.n_elements, STACK_HEAP_MAX_ELEMENTS);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(pmalloc(1), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], Report("too many elements in stackheap!"));
  for (void* p : blocks) pfree(p);
  EXPECT_EQ(stackHeap.n_elements, 1);
}

TEST_F(StackHeapTest, DelElErrors) {
  // The recording handler returns, so the call goes on from the first check to the second and
  // gives two reports. The only entry must survive.
  DelEl(5);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "Stackheap exception: [deleted last element!]\nn_elements = 1");
  EXPECT_EQ(reports[1], "Stackheap exception: [out of range in DelEl (5 / 1)!]\nn_elements = 1");
  EXPECT_EQ(stackHeap.n_elements, 1);
}

TEST_F(StackHeapTest, ReallocCopiesTheSmallerBlock) {
  auto* a = static_cast<unsigned char*>(pmalloc(64));
  OpenSlack(a, 80);
  for (int i = 0; i < 80; ++i) a[i] = static_cast<unsigned char>(i);  // the whole 80-byte block
  void* guard = pmalloc(8);
  auto* b = static_cast<unsigned char*>(prealloc(a, 8));  // 24-byte block: 24 bytes copied
  ASSERT_NE(b, nullptr);
  OpenSlack(b, 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(b[i], i);
  auto* c = static_cast<unsigned char*>(prealloc(b, 200));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(c[i], i);
  int local = 0;
  EXPECT_EQ(prealloc(&local, 10), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].substr(0, 52), "Stackheap exception: [Element to realloc not found!]");
  pfree(c);
  pfree(guard);
  EXPECT_EQ(stackHeap.n_elements, 1);
}

TEST_F(StackHeapTest, CloseReportsLeftoverBlocks) {
  testing::internal::CaptureStdout();
  StackHeapClose();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "+ pstack max size: 0 bytes\n");
  void* a = pmalloc(10);
  pmalloc(10);
  pfree(a);
  testing::internal::CaptureStdout();
  StackHeapClose();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "+ pstack max size: " + std::to_string(stackHeap.skip + 64) +
                " bytes\n- still 1 elements in stackheap!\n");
}

}  // namespace

#if STACK_HEAP_POISONED
// Under AddressSanitizer only the requested bytes of a live block can be
// touched: the slack after them, the free space and freed blocks cannot.
TEST_F(StackHeapTest, SanitizerSeesSlackAndFreeSpace) {
  auto* a = static_cast<unsigned char*>(pmalloc(13));
  auto* b = static_cast<unsigned char*>(pmalloc(100));
  EXPECT_EQ(__asan_region_is_poisoned(a, 13), nullptr);
  EXPECT_EQ(__asan_region_is_poisoned(a, 14), a + 13);
  EXPECT_TRUE(__asan_address_is_poisoned(b - 1));  // a's slack, just before b
  EXPECT_TRUE(__asan_address_is_poisoned(b + 100));
  EXPECT_TRUE(__asan_address_is_poisoned(b + 5000));  // free space

  // A grown block keeps its bytes and gets its own slack; the old one is free.
  for (int i = 0; i < 13; ++i) a[i] = static_cast<unsigned char>(i + 1);
  auto* c = static_cast<unsigned char*>(prealloc(a, 40));
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(c[i], i + 1);
  EXPECT_EQ(__asan_region_is_poisoned(c, 40), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(c + 40));
  EXPECT_TRUE(__asan_address_is_poisoned(a));
  pfree(b);
  EXPECT_TRUE(__asan_address_is_poisoned(b));
  pfree(c);
  EXPECT_EQ(stackHeap.n_elements, 1);
  EXPECT_TRUE(reports.empty());
}

// What the poisoning is for: a read past one block, in the slack before the
// next, is reported (today only reads outside the whole area were).
TEST_F(StackHeapTest, ReadPastABlockIsReportedBeforeItsNeighbour) {
  auto* a = static_cast<volatile unsigned char*>(pmalloc(10));
  pmalloc(10);
  EXPECT_DEATH((void)a[24], "use-after-poison");
}
#endif
