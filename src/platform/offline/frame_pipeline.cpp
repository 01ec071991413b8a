/*
 * A slot's index carries each picture: Acquire takes a free slot and numbers it, Queue puts the
 * index in queue_, and Work encodes the slot, waits until nextCommit_ reaches its number, commits
 * it and frees it. mutex_ guards the slot states, the queue and the counters, but is let go while
 * a picture is filled, encoded or committed; the slot's state then keeps other threads off it.
 * Start rebuilds all of this without the lock, so it first calls Finish to join the old workers.
 */
#include "platform/offline/frame_pipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/thread.h"

// With 8 processors this gives 7 workers, with 1 it gives max(1, 0) = 1.
int32_t FramePipeline::DefaultWorkers() { return std::max(1, PlatformProcessorCount() - 1); }

void FramePipeline::Start(int32_t workers, int32_t slots, const FramePipelineOps& ops) {
  Finish();
  ops_ = ops;
  slots_.assign(std::max(1, slots), FrameSlot{});
  state_.assign(slots_.size(), SLOT_FREE);
  // A condition variable can't be copied or moved, so a fresh vector replaces the old one whole.
  turn_ = std::vector<std::condition_variable>(slots_.size());
  queue_.clear();
  submitted_ = nextCommit_ = committed_ = waits_ = 0;
  acquired_ = -1;
  failed_ = stopping_ = false;
  for (int32_t i = 0; i < std::max(1, workers); i++) threads_.emplace_back([this] { Work(); });
}

void FramePipeline::Submit(const void* pixels, int32_t width, int32_t height, int32_t pitch) {
  uint8_t* into = Acquire(width, height, pitch);
  if (!into) return;
  std::memcpy(into, pixels, static_cast<size_t>(pitch) * height);
  Queue();
}

uint8_t* FramePipeline::Acquire(int32_t width, int32_t height, int32_t pitch) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (threads_.empty() || stopping_) {
    failed_ = true;  // nobody would ever write it
    return nullptr;
  }
  if (acquired_ >= 0) return slots_[acquired_].pixels.data();  // the picture not yet queued
  auto freeSlot = [this] { return std::find(state_.begin(), state_.end(), SLOT_FREE); };
  if (freeSlot() == state_.end()) {
    waits_++;
    slotFreed_.wait(lock, [&] { return freeSlot() != state_.end(); });
  }
  const int32_t index = static_cast<int32_t>(freeSlot() - state_.begin());
  state_[index] = SLOT_FILLING;
  acquired_ = index;
  FrameSlot& slot = slots_[index];
  slot.number = submitted_++;
  lock.unlock();
  // The picture is drawn while the workers go on with the slots they have.
  slot.width = width;
  slot.height = height;
  slot.pitch = pitch;
  // A slot reused for a picture of the same size allocates nothing here.
  slot.pixels.resize(static_cast<size_t>(pitch) * height);
  return slot.pixels.data();
}

bool FramePipeline::Queue() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (acquired_ < 0) return false;
  state_[acquired_] = SLOT_QUEUED;
  queue_.push_back(acquired_);
  acquired_ = -1;
  workReady_.notify_one();
  return true;
}

void FramePipeline::Work() {
  std::vector<uint8_t> scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every frame has been taken
    const int32_t index = queue_.front();
    queue_.pop_front();
    state_[index] = SLOT_BUSY;
    FrameSlot& slot = slots_[index];
    slot.scratch = &scratch;
    // After a failure the remaining frames skip encoding but still take their turn, so their slots
    // come free and waiting threads wake.
    const bool skip = failed_;
    lock.unlock();
    bool ok = skip || ops_.encode(slot, ops_.context);
    lock.lock();
    // Frames are taken in submission order, so the one whose turn it is is
    // always held by a worker that is not waiting here.
    turn_[index].wait(lock, [&] { return nextCommit_ == slot.number; });
    if (!ok) failed_ = true;
    const bool commit = !failed_;
    if (commit) {
      lock.unlock();
      ok = ops_.commit(slot, ops_.context);
      lock.lock();
      if (ok)
        committed_++;
      else
        failed_ = true;
    }
    // Raised for failed frames too; otherwise the workers holding later frames would wait forever
    // and Finish could not join them.
    nextCommit_++;
    state_[index] = SLOT_FREE;
    for (size_t i = 0; i < slots_.size(); i++) {
      // If the next frame is still queued or being encoded, no wake-up is needed: its worker
      // checks nextCommit_ before it sleeps.
      if (state_[i] == SLOT_BUSY && slots_[i].number == nextCommit_) {
        turn_[i].notify_one();
        break;
      }
    }
    slotFreed_.notify_one();
  }
}

bool FramePipeline::Finish() {
  if (!threads_.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      if (acquired_ >= 0) {  // a picture never handed on is no frame
        state_[acquired_] = SLOT_FREE;
        // Takes the number back: with 4 frames queued and a fifth only acquired, submitted_
        // returns to 4 and can equal committed_.
        submitted_--;
        acquired_ = -1;
      }
    }
    workReady_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_ && committed_ == submitted_;
}

bool FramePipeline::Failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

FramePipelineStats FramePipeline::Stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FramePipelineStats{committed_, waits_};
}
