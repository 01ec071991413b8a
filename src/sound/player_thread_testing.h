#pragma once
// Fault injection for tests only; the program never includes this.

// While set, StartPlayThread fails as if the system could not create the thread.
void SimulatePlayThreadFailure(bool fail);
