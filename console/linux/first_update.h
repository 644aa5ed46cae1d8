// curses' first output to the terminal, without the string that enables line graphics.
#pragma once

// Runs set_up, curses' first steps after newterm that send anything and the
// drawing of the first frame, and the first update, holding back all they
// send; then sends it on to the terminal with the description's enacs left
// out, in one write. Call it once, for the first frame, after the calls that
// set the terminal's modes: while set_up runs, standard output is not the terminal.
//
// Why: newterm queues enacs, which designates line graphics into the G1
// character set (screen, tmux, linux, vt100). Under EUC-JP, G1 holds the
// Japanese characters, so every name would show as wrong glyphs; this program
// draws no line graphics. curses reads a description of its own in newterm,
// so changing one loaded before does not reach it, and it offers no way to
// drop what it has queued; so its first output is caught and filtered.
//
// Before that update curses goes through one endwin, whose output is dropped
// (the update after it sends again all that the screen needs): until curses
// has been through one endwin and update, curses sends every cursor movement at
// once, so that each frame reached the terminal in some twenty pieces; after
// it, an update goes out in one write.
void first_update_without_enacs(void (*set_up)());

// Whether the file that catches curses' first output may hold a whole frame of
// the screen with it: not under a file-size limit (ulimit -f) smaller than
// the most a frame may take.
bool first_update_holds_a_frame();
