#pragma once
// Frames handed from the drawing thread to worker threads. The drawing thread
// copies each picture into a free slot of a fixed pool (allocated once, outside
// the StackHeap) and goes on drawing; the workers encode the slots in any order
// and commit them strictly in the order they were submitted, one at a time.
// When every slot is busy the drawing thread waits: the pool bounds the memory.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One frame on its way: the copied picture and what the encoder made of it.
struct FrameSlot {
  int64_t number = 0;  // 0, 1, 2, ... in the order of submission
  int32_t width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> pixels;   // pitch × height bytes
  std::vector<uint8_t> encoded;  // filled by encode, read by commit
  // The working buffer of the worker holding the slot, for encode and then
  // commit (a worker takes one slot at a time through both).
  std::vector<uint8_t>* scratch = nullptr;
};

// What the workers do with a slot. Both return false on failure; after the
// first failure no later frame is committed, so what was committed is a prefix.
struct FramePipelineOps {
  bool (*encode)(FrameSlot& slot, void* context);  // on any worker, in parallel
  bool (*commit)(FrameSlot& slot, void* context);  // in submission order, one at a time
  void* context;
};

struct FramePipelineStats {
  int64_t committed = 0;
  int64_t waits = 0;  // submissions that found every slot busy
};

class FramePipeline {
 public:
  FramePipeline() = default;
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;
  ~FramePipeline() { Finish(); }

  // Starts `workers` threads (at least 1) with `slots` frame copies (at least 1).
  void Start(int32_t workers, int32_t slots, const FramePipelineOps& ops);
  // Copies the picture (pitch bytes between rows) and queues it.
  void Submit(const void* pixels, int32_t width, int32_t height, int32_t pitch);
  // Submit without the copy: a free slot's picture of pitch × height bytes to
  // draw into (waiting while every slot is busy), handed on by Queue. Null
  // when the pipeline is not running; one slot at a time.
  uint8_t* Acquire(int32_t width, int32_t height, int32_t pitch);
  // Queues the acquired slot; false when none was acquired.
  bool Queue();
  // Waits for every queued frame and stops the workers. True when every frame
  // submitted since Start was committed. May be called again (and is by the destructor).
  bool Finish();

  bool Running() const { return !threads_.empty(); }
  bool Failed() const;
  FramePipelineStats Stats() const;

  // Workers for a machine: one per core it may use but the drawing thread's, at least one.
  static int32_t DefaultWorkers();

 private:
  enum SlotState : int32_t { SLOT_FREE, SLOT_FILLING, SLOT_QUEUED, SLOT_BUSY };
  void Work();

  FramePipelineOps ops_{};
  std::vector<FrameSlot> slots_;
  std::vector<int32_t> state_;
  std::deque<int32_t> queue_;  // slots waiting for a worker, in submission order
  std::vector<std::thread> threads_;
  mutable std::mutex mutex_;
  std::condition_variable workReady_, slotFreed_;
  // One per slot: a committed frame wakes only the worker holding the next one.
  std::vector<std::condition_variable> turn_;
  int64_t submitted_ = 0, nextCommit_ = 0, committed_ = 0, waits_ = 0;
  int32_t acquired_ = -1;  // the slot being drawn into, between Acquire and Queue
  bool failed_ = false, stopping_ = false;
};
