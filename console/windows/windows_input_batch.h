// One read of console input records as the editor's inputs, and pastes in it
// where the console gives no sign of them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "console/input_event.h"
#include "console/windows/windows_keys.h"

// Where a paste stands at the end of a read: it may go on in the next one
// when the read filled the buffer.
enum class paste_state { none, first_line, rest };

// The pointer's inputs of a mouse record: a button newly pressed or let go
// (the second press of a double click too, which the console reports as a
// record of its own), a step of the wheel; a move gives none. held is the
// buttons held as the records before left them, and becomes this one's.
void mouse_inputs(const MOUSE_EVENT_RECORD& m, DWORD& held, std::vector<input_event>& out);

// The inputs of count records: key events through key_event_input (a key held
// down as often as it repeats), a change of the buffer's size as a resize,
// mouse records through mouse_inputs. A
// read of several characters with a line break among them, or an Esc after
// another character, is taken for pasted text, as a typist's keys come one
// read each: its characters come as pasted ones (an Esc among them too, which
// then neither leaves nor cancels anything), up to its first line break; that
// and the characters after it are dropped.
// An input method's confirmed text (key events of VK_PROCESSKEY) is typed
// text, never counted for a paste nor marked as one. paste is the state the
// previous read left (none unless it filled the buffer) and becomes this one's;
// alt and buttons go on from read to read.
std::vector<input_event> batch_inputs(const INPUT_RECORD* records, std::size_t count, paste_state& paste, alt_code& alt,
                                      DWORD& buttons);
