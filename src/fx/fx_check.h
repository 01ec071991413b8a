#pragma once
// Check mode for the effect commands: names, argument counts, the files the
// effects read, and each effect's own argument tests.

void RegisterFxChecks();
