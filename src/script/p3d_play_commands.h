#pragma once
// StartP3D, StopP3D and FeedP3D: playing the key tracks of a shown set.

// Installs the three command handlers (start-up).
void RegisterP3dPlayCommands();
