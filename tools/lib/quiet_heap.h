#pragma once
// The tools that read files through the engine's own readers need its
// StackHeap, which announces itself on standard output; tools start it quietly.

void QuietHeapInit();
