// "screen_bitmap": a frame-sized picture over everything drawn before it.

#include <cstring>

#include "core/image.h"
#include "core/stackheap.h"
#include "fx/effects.h"
#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/script_state.h"

namespace {

// The instance block.
struct ScreenBitmapBlock {
  uint32_t* image;  // the file scaled to the frame
};

void On(void* block, const CommandArguments& args) {
  auto* b = static_cast<ScreenBitmapBlock*>(block);
  b->image = ReadBmpScaled(args.text[1], scriptState.engineWidth, scriptState.engineHeight);
  if (!b->image) ScriptException("Error loading bitmap in FX 'screen_bitmap'");
}

void Off(void* block) {
  auto* b = static_cast<ScreenBitmapBlock*>(block);
  if (b->image) pfree(b->image);
  b->image = nullptr;
}

void Draw(void* block, const FxDraw& target) {
  const auto* b = static_cast<const ScreenBitmapBlock*>(block);
  if (b->image) std::memcpy(target.frame, b->image, static_cast<size_t>(target.width) * target.height * 4);
}

// Check mode: a file that is there but that the reader refuses.
void Check(const CommandArguments& args) {
  if (!ScriptFileExists(args.text[1])) return;  // reported as missing already
  int32_t width, height;
  uint32_t* image = ReadBmp(args.text[1], &width, &height);
  if (!image) CheckProblem("Error loading bitmap in FX 'screen_bitmap'");
  if (image) pfree(image);
}

}  // namespace

const FxOps FX_SCREEN_BITMAP = {
    .on = On,
    .off = Off,
    .draw = Draw,
    .instanceSize = sizeof(ScreenBitmapBlock),
    .onArgs = 2,
    .onForm = "FxOn(screen_bitmap, FILE.bmp)",
    .onFileArg = 1,
    .checkOn = Check,
};
