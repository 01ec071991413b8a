#include "shell/shell_state.h"

ShellState shellState;

void ShellStateReset() { shellState = ShellState{}; }
