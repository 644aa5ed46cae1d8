#include "console/web/web_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "console/posix/monotonic_ms.h"
#include "console/render_row.h"
#include "text/message_locale.h"
#include "text/terminal_locale.h"

// The page's side of the screen: the object `page` that the page's script
// hands the module (web/page.js).
// clang-format off
EM_JS(int, page_cols, (), { return Module.page.cols(); });
EM_JS(int, page_rows, (), { return Module.page.rows(); });
EM_JS(void, page_draw_row, (int row, const std::int32_t* glyphs, int count), {
    Module.page.drawRow(row, HEAP32.subarray(glyphs >> 2, (glyphs >> 2) + count * 4));
});
EM_JS(void, page_caret, (int col, int row, int visible), { Module.page.caret(col, row, visible !== 0); });
EM_JS(void, page_bell, (), { Module.page.bell(); });
EM_JS(int, page_input_waiting, (), { return Module.page.inputWaiting() ? 1 : 0; });
EM_JS(void, page_discard_input, (), { Module.page.discardInput(); });
EM_ASYNC_JS(int, page_input_within, (int ms), { return (await Module.page.inputWithin(ms)) ? 1 : 0; });
// The next input as kind, word, character and whether it was pasted, and for
// the pointer what it did, its button and its cell.
EM_ASYNC_JS(void, page_next_input, (std::int32_t* out), {
    const e = await Module.page.nextInput();
    HEAP32.set([e.kind, e.word || 0, e.ch || 0, e.pasted ? 1 : 0, e.action || 0, e.button || 0, e.col || 0, e.row || 0],
               out >> 2);
});
// clang-format on

namespace {

web_backend* the_backend = nullptr;

}  // namespace

web_backend* web_backend::start(std::string&) {
    // One backend serves the whole run: a second start returns the same object, and error is never
    // filled.
    if (the_backend == nullptr) the_backend = new web_backend;
    return the_backend;
}

// The page keeps the last frame; it shows the session's end itself.
void web_backend::stop() {}

int web_backend::cols() { return page_cols(); }
int web_backend::rows() { return page_rows(); }

void web_backend::present(screen_model& m) {
    std::vector<std::int32_t> packed;
    for (int r = 0; r < m.rows; ++r) {
        // A pending repaint draws every row whatever its flag.
        if (!repaint_ && !m.dirty_rows[r]) continue;
        packed.clear();
        for (const glyph& g : render_row(m, r, terminal_width)) {
            // The order is what the page reads: column, character, width, attribute. A row of 80
            // one-column glyphs makes 320 integers.
            packed.insert(packed.end(), {g.col, static_cast<std::int32_t>(g.wc), g.width, g.attr});
        }
        page_draw_row(r, packed.data(), static_cast<int>(packed.size() / 4));
        m.dirty_rows[r] = false;
    }
    repaint_ = false;
    // Sent on every present, since the caret can move without any row changing.
    page_caret(m.caret_col, m.caret_row, m.cursor_visible ? 1 : 0);
}

bool web_backend::input_waiting() { return page_input_waiting() != 0; }

input_event web_backend::next_input() {
    std::int32_t e[8] = {};
    page_next_input(e);
    input_event in;
    in.kind = static_cast<input_event::type>(e[0]);
    if (in.kind == input_event::type::character) in = input_event::character(static_cast<wchar_t>(e[2]));
    if (in.kind == input_event::type::key) in = input_event::of_key(static_cast<std::uint16_t>(e[1]));
    // The page's language switch asks for the screen drawn anew, in the language it chose.
    if (in.kind == input_event::type::resize) use_locale_language();
    if (in.kind == input_event::type::pointer)
        in = input_event::of_pointer({static_cast<pointer_action>(e[4]), e[5], e[6], e[7]});
    return e[3] != 0 ? in.as_pasted() : in;
}

bool web_backend::input_within(int ms) { return page_input_within(ms) != 0; }

void web_backend::discard_input() { page_discard_input(); }

void web_backend::sleep_until(const timespec& deadline) {
    const std::int64_t until = static_cast<std::int64_t>(deadline.tv_sec) * 1000 + deadline.tv_nsec / 1000000;
    const std::int64_t now = monotonic_ms();
    // A deadline already past returns at once; without the test, the negative difference would
    // become a huge unsigned sleep.
    if (until > now) emscripten_sleep(static_cast<unsigned>(until - now));
}

void web_backend::bell() { page_bell(); }
