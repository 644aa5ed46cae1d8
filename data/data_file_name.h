// The name of the data file the editor loads with /l and saves to, and the
// text commands read and write where none is given.
#pragma once

// The game's own name for it, in the current directory, which the editor
// takes where the command line names no other.
inline constexpr char DEFAULT_DATA_FILE_NAME[] = "rida.ini";
