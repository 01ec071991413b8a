// The frame pipeline: parallel encoding, commits in submission order, a
// bounded pool, and nothing committed after a failure.
#include "platform/offline/frame_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<int64_t> committed;  // frame numbers in commit order
  std::vector<uint8_t> firstBytes;
  int64_t failEncodeOf = -1;
  int64_t failCommitOf = -1;
};

// Early frames take longest, so later ones finish encoding first.
bool SlowEarlyEncode(FrameSlot& slot, void* context) {
  auto* r = static_cast<Recorder*>(context);
  std::this_thread::sleep_for(std::chrono::milliseconds(slot.number % 4 == 0 ? 8 : 1));
  slot.encoded.assign(1, slot.pixels[0]);
  return slot.number != r->failEncodeOf;
}

bool RecordCommit(FrameSlot& slot, void* context) {
  auto* r = static_cast<Recorder*>(context);
  std::lock_guard<std::mutex> lock(r->mutex);
  r->committed.push_back(slot.number);
  r->firstBytes.push_back(slot.encoded[0]);
  return slot.number != r->failCommitOf;
}

// Every other frame is drawn straight into its slot instead of being copied.
void SubmitFrames(FramePipeline& p, int count) {
  std::vector<uint8_t> picture(4 * 2 * 2);
  for (int n = 0; n < count; n++) {
    picture[0] = static_cast<uint8_t>(n);
    if (n % 2 == 0) {
      p.Submit(picture.data(), 2, 2, 8);  // the picture may change at once: the pipeline has a copy
    } else if (uint8_t* into = p.Acquire(2, 2, 8)) {
      std::copy(picture.begin(), picture.end(), into);
      EXPECT_TRUE(p.Queue());
    }
  }
}

TEST(FramePipeline, CommitsEveryFrameInOrderWithItsOwnPicture) {
  Recorder r;
  FramePipeline p;
  p.Start(4, 3, FramePipelineOps{SlowEarlyEncode, RecordCommit, &r});
  SubmitFrames(p, 40);
  EXPECT_TRUE(p.Finish());
  ASSERT_EQ(r.committed.size(), 40u);
  for (int n = 0; n < 40; n++) {
    EXPECT_EQ(r.committed[n], n);
    EXPECT_EQ(r.firstBytes[n], n);
  }
  EXPECT_EQ(p.Stats().committed, 40);
  EXPECT_GT(p.Stats().waits, 0);  // 3 slots for 40 frames: the drawing side had to wait

  // A picture acquired but never handed on is no frame, and no failure.
  p.Start(2, 2, FramePipelineOps{SlowEarlyEncode, RecordCommit, &r});
  EXPECT_FALSE(p.Queue());
  ASSERT_NE(p.Acquire(2, 2, 8), nullptr);
  EXPECT_TRUE(p.Finish());
  EXPECT_EQ(p.Stats().committed, 0);
}

TEST(FramePipeline, AFailureStopsTheCommitsThatFollowIt) {
  struct Case {
    int64_t failEncodeOf, failCommitOf;
    size_t committedFrames;  // frames the commit hook saw
  };
  for (const Case& c : {Case{5, -1, 5}, Case{-1, 5, 6}, Case{0, -1, 0}}) {
    Recorder r;
    r.failEncodeOf = c.failEncodeOf;
    r.failCommitOf = c.failCommitOf;
    FramePipeline p;
    p.Start(3, 6, FramePipelineOps{SlowEarlyEncode, RecordCommit, &r});
    SubmitFrames(p, 20);
    EXPECT_FALSE(p.Finish());
    EXPECT_TRUE(p.Failed());
    ASSERT_EQ(r.committed.size(), c.committedFrames) << c.failEncodeOf << " " << c.failCommitOf;
    for (size_t n = 0; n < r.committed.size(); n++) EXPECT_EQ(r.committed[n], static_cast<int64_t>(n));
  }
}

TEST(FramePipeline, SubmittingWithoutWorkersFailsInsteadOfWaiting) {
  Recorder r;
  FramePipeline p;
  SubmitFrames(p, 1);
  EXPECT_TRUE(p.Failed());
  p.Start(1, 1, FramePipelineOps{SlowEarlyEncode, RecordCommit, &r});
  EXPECT_FALSE(p.Failed());
  SubmitFrames(p, 2);
  EXPECT_TRUE(p.Finish());
  SubmitFrames(p, 1);  // after Finish
  EXPECT_TRUE(p.Failed());
  EXPECT_EQ(r.committed.size(), 2u);
}

}  // namespace
