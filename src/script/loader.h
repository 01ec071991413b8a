#pragma once
// Loading a script file into the entry and label tables (script.h: LoadScript).

// Parses scriptState.text and appends entries and labels.
void GetEntries();
