// Where the tables came from, and the image they had then: the data file as
// loaded or last saved, or the built-in scenario. The tables hold unsaved
// changes exactly when a save now would write other bytes than that image, so
// a value typed back to what it was is no change.
#pragma once

#include <string>

#include "data/data_file_name.h"
#include "data/file_outcome.h"
#include "data/file_write.h"
#include "data/scenario_image.h"

enum class table_source { built_in, data_file };

// How a save ended, and the tables it was for.
struct save_report {
    bool made = false;
    file_outcome outcome;
    scenario_image tables{};
};

// The data file that the table screen edits and where its tables came from:
// one value, which the program owns and hands to the load, the save and what
// shows them. As made, it is the built-in scenario, unchanged.
struct table_file {
    const char* name = DEFAULT_DATA_FILE_NAME;
    table_source source = table_source::built_in;
    scenario_image origin = built_in_scenario();  // the tables as they came from source
    // What the data file was when the tables came from it or went to it; not
    // known for the built-in scenario.
    file_stamp on_disk;
    // Whether a save has put new data in place of the data file since the
    // tables were last set to the built-in scenario (as the program starts):
    // the first one kept the file it replaced as NAME~, the file as it was before.
    bool saved = false;
    save_report last_save;  // the last save's, made or not
};

// The calls that come from outside the program's flow, and that nothing can
// hand a value (a signal handler's emergency copy, the web page's questions
// between two keys), reach the table file through this alone.
// prepare_emergency_copy() points it at the program's own.
struct signal_handler_reach {
    const table_file* file = nullptr;
};
extern signal_handler_reach signal_handlers;

// Takes the tables as they are now as the origin, coming from source. From
// the data file, it also notes what that file is on disk, the tables' image
// as its first bytes, so that a save can tell whether another program wrote
// it since: seen, what the read that gave the tables found (so that the file
// is not read again), or else what the file is now.
void set_table_origin(table_file& file, table_source source, const file_stamp* seen = nullptr);
// Notes that this program has just written image to the data file, as a save
// does that is not known to last (its folder not synced): the origin stays.
void note_data_file_written(table_file& file, const std::string& image);
// Safe in a signal handler: compares memory only.
bool tables_changed(const table_file& file);
// Whether field f of entry r differs from the origin, in any of its bytes
// (a name's bytes behind its terminator too, as a save writes them).
bool field_changed(const table_file& file, int f, int r);
