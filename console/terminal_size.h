#pragma once

// The size of the terminal on standard output, read without drawing anything
// on it. False when the terminal type is unknown.
bool probe_terminal_size(int& cols, int& rows);
