// What the page asks of the tables between two keys: whether they hold unsaved
// changes, their bytes as a save would write them (kept in the browser's
// storage), and new bytes to show (a kept table brought back, an imported CSV).
#include <emscripten.h>

#include <cstring>
#include <string>

#include "data/scenario_image.h"
#include "data/table_origin.h"

namespace {

char image_buffer[IMAGE_SIZE];

}  // namespace

extern "C" {

// The page asks between two keys, outside the program's flow: it reaches the
// table file as a signal handler does.
EMSCRIPTEN_KEEPALIVE int web_tables_changed() {
    const table_file* file = signal_handlers.file;
    return file != nullptr && tables_changed(*file) ? 1 : 0;
}

// The tables' bytes, in a buffer that the next call overwrites.
EMSCRIPTEN_KEEPALIVE const char* web_tables_image() {
    const std::string image = tables_image();
    std::memcpy(image_buffer, image.data(), IMAGE_SIZE);
    return image_buffer;
}

// Where the page puts the bytes that web_take_tables_image then stores.
EMSCRIPTEN_KEEPALIVE char* web_image_buffer() { return image_buffer; }
EMSCRIPTEN_KEEPALIVE void web_take_tables_image() { image_to_tables(image_buffer); }
}
