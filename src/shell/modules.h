#pragma once
// The command handlers and element operations the lower layers offer, plugged
// into the script engine once at start-up (before any script is read).
void InstallShowModules();
