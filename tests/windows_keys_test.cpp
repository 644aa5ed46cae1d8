/*
 * Passes hand-built console key records to key_event_input and checks what comes back: whether
 * there is an input at all, its kind, its character and its key word. The first four tests judge
 * single events, each with a fresh alt_code, so that no earlier key can affect the result. The
 * last test runs whole sequences through one alt_code, because what the release of Alt means
 * depends on the keys pressed before it. No console is opened, so each record must carry the flags
 * and characters Windows would have filled in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input_event.h"
#include "console/windows/windows_keys.h"

namespace {

// ALTGR is right Alt together with left Ctrl, which is how Windows reports that key on layouts
// that have it. The two bits must not be taken for a Ctrl or Alt shortcut: 'Q' with ALTGR has to
// type '@', while 's' with ALT alone comes to the word 0.
constexpr DWORD NONE = 0, SHIFT = SHIFT_PRESSED, CTRL = LEFT_CTRL_PRESSED, ALT = LEFT_ALT_PRESSED,
                ALTGR = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, NUM_LOCK = NUMLOCK_ON;
// Kept apart from 0, which is a real result: Ctrl-Left must give an input whose word is 0, while a
// key released must give none.
constexpr std::uint16_t NO_INPUT = 0xFFFF;  // the event gives no input at all

// One event and its expected result. In the words for typed ASCII characters the low byte is the
// character itself: s is 0x1F73 and S is 0x1F53, with 0x73 and 0x53 at the end and the same high
// byte for the same key.
struct key_case {
    const char* what;
    WORD vk;
    // 0 where the event brings no character, as with the arrows.
    wchar_t ch;
    DWORD mods;
    BOOL down;
    std::uint16_t word;  // the PC key word of the input it gives
};

// Key events as the console reports them, and the key word each must come to,
// as on the terminal.
const key_case key_cases[] = {
    {"Up", VK_UP, 0, NONE, TRUE, 0x4800},
    {"Down", VK_DOWN, 0, NONE, TRUE, 0x5000},
    {"Left", VK_LEFT, 0, NONE, TRUE, 0x4B00},
    {"Right", VK_RIGHT, 0, ENHANCED_KEY, TRUE, 0x4D00},
    {"keypad 4 with Num Lock", VK_NUMPAD4, L'4', NUM_LOCK, TRUE, 0x4B34},
    {"keypad 8 with Num Lock", VK_NUMPAD8, L'8', NUM_LOCK, TRUE, 0x4838},
    {"keypad 6 without Num Lock", VK_RIGHT, 0, NONE, TRUE, 0x4D00},
    {"Space", VK_SPACE, L' ', NONE, TRUE, 0x3920},
    {"s", 'S', L's', NONE, TRUE, 0x1F73},
    {"S", 'S', L'S', SHIFT, TRUE, 0x1F53},
    {"1", '1', L'1', NONE, TRUE, 0x0231},
    {"2", '2', L'2', NONE, TRUE, 0x0332},
    {"Esc", VK_ESCAPE, 0x1B, NONE, TRUE, 0x011B},
    {"Esc as wine reports it", VK_ESCAPE, 0, NONE, TRUE, 0x011B},
    {"Backspace", VK_BACK, 0x08, NONE, TRUE, 0x0E08},
    {"Ctrl-U", 'U', 0x15, CTRL, TRUE, 0x1615},
    {"Ctrl-L", 'L', 0x0C, CTRL, TRUE, 0x260C},
    {"Ctrl-S", 'S', 0x13, CTRL, TRUE, 0x1F13},
    {"Ctrl-R", 'R', 0x12, CTRL, TRUE, 0x1312},
    {"Enter", VK_RETURN, L'\r', NONE, TRUE, 0x1C0D},
    {"a kanji from an input method", VK_PROCESSKEY, 0x5965, NONE, TRUE, 0},
    {"AltGr with a letter types it", 'Q', L'@', ALTGR, TRUE, 0x0340},
    {"Ctrl-Left", VK_LEFT, 0, CTRL, TRUE, 0},
    {"Home", VK_HOME, 0, ENHANCED_KEY, TRUE, 0x4700},
    {"keypad 7 without Num Lock", VK_HOME, 0, NONE, TRUE, 0x4700},
    {"keypad 3 without Num Lock", VK_NEXT, 0, NONE, TRUE, 0x5100},
    {"Ctrl-Home", VK_HOME, 0, CTRL | ENHANCED_KEY, TRUE, 0x7700},
    {"Ctrl-End", VK_END, 0, CTRL | ENHANCED_KEY, TRUE, 0x7500},
    {"Ctrl-PageUp", VK_PRIOR, 0, CTRL | ENHANCED_KEY, TRUE, 0},
    {"Alt-Home", VK_HOME, 0, ALT | ENHANCED_KEY, TRUE, 0},
    {"F2", VK_F2, 0, NONE, TRUE, 0x3C00},
    {"Ctrl-S", 'S', 0x13, CTRL, TRUE, 0x1F13},
    {"Ctrl-L", 'L', 0x0C, CTRL, TRUE, 0x260C},
    {"Ctrl-R", 'R', 0x12, CTRL, TRUE, 0x1312},
    {"Shift-Left", VK_LEFT, 0, SHIFT | ENHANCED_KEY, TRUE, 0},
    {"Shift-Up", VK_UP, 0, SHIFT, TRUE, 0},
    {"Shift-Home", VK_HOME, 0, SHIFT, TRUE, 0},
    {"Alt-End", VK_END, 0, ALT, TRUE, 0},
    {"Shift-PageDown", VK_NEXT, 0, SHIFT, TRUE, 0},
    {"Ctrl-Shift-Home", VK_HOME, 0, CTRL | SHIFT, TRUE, 0},
    {"AltGr-Right", VK_RIGHT, 0, ALTGR, TRUE, 0},
    {"Shift-F5", VK_F5, 0, SHIFT, TRUE, 0},
    {"Shift with keypad 6, Num Lock off", VK_RIGHT, 0, SHIFT, TRUE, 0},
    {"Alt with keypad 8, Num Lock on", VK_NUMPAD8, L'8', ALT | NUM_LOCK, TRUE, 0},
    {"Caps Lock on does not change Up", VK_UP, 0, CAPSLOCK_ON, TRUE, 0x4800},
    {"Ctrl with keypad 4", VK_NUMPAD4, 0, CTRL | NUM_LOCK, TRUE, 0},
    {"Alt-s", 'S', L's', ALT, TRUE, 0},
    {"Alt-Left", VK_LEFT, 0, ALT, TRUE, 0},
    {"F5", VK_F5, 0, NONE, TRUE, 0x3F00},
    {"the menu key", VK_APPS, 0, NONE, TRUE, 0},
    {"a key released", 'S', L's', NONE, FALSE, NO_INPUT},
    {"Shift alone", VK_SHIFT, 0, SHIFT, TRUE, NO_INPUT},
    {"Ctrl alone", VK_CONTROL, 0, CTRL, TRUE, NO_INPUT},
    {"Alt alone", VK_MENU, 0, ALT, TRUE, NO_INPUT},
    {"Num Lock", VK_NUMLOCK, 0, NONE, TRUE, NO_INPUT},
    {"Alt released with a character, no code typed", VK_MENU, L's', NONE, FALSE, NO_INPUT},
    {"keypad 2 with Num Lock types 2", VK_NUMPAD2, L'2', NUM_LOCK, TRUE, 0x5032},
    {"the second half of a surrogate pair", 0, 0xDE00, NONE, TRUE, NO_INPUT},
};

// Runs each row on its own, so rows may be added, repeated or reordered without affecting each
// other. Only the word is compared here; the kind of input and its character are left to the tests
// below.
TEST(WindowsKeys, EachEventComesToTheKeyWordOfTheTerminal) {
    for (const key_case& c : key_cases) {
        // Adds the row's name to a failure message, since the loop would otherwise report the same
        // place for every row.
        SCOPED_TRACE(c.what);
        KEY_EVENT_RECORD k{};
        k.bKeyDown = c.down;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = c.vk;
        k.uChar.UnicodeChar = c.ch;
        k.dwControlKeyState = c.mods;
        input_event e;
        // New for each event, so a row cannot depend on a keypad code begun in an earlier one.
        alt_code alt;
        const bool gives = key_event_input(k, alt, e);
        EXPECT_EQ(gives, c.word != NO_INPUT);
        // The word is looked at only when an input was given; NO_INPUT is a mark for the table and
        // is not expected in e.word.
        if (gives) {
            EXPECT_EQ(e.word, c.word);
        }
    }
}

// Held with Ctrl alone, Home and End are keys of their own; with anything more, none.
TEST(WindowsKeys, CtrlHomeAndCtrlEndKeepTheirWords) {
    // Either Ctrl key counts, and so does either Home or End, with ENHANCED_KEY or without it. A
    // second modifier takes the word away: Ctrl-End is 0x7500, but Ctrl-Alt-End is 0. Home without
    // Ctrl stays at its plain word, 0x4700.
    const struct {
        WORD vk;
        DWORD mods;
        std::uint16_t word;
    } cases[] = {
        {VK_HOME, LEFT_CTRL_PRESSED, 0x7700},
        {VK_END, RIGHT_CTRL_PRESSED | ENHANCED_KEY, 0x7500},
        {VK_HOME, NONE, 0x4700},
        {VK_END, CTRL | ALT, 0},
        {VK_HOME, CTRL | SHIFT, 0},
    };
    for (const auto& c : cases) {
        KEY_EVENT_RECORD k{};
        k.bKeyDown = TRUE;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = c.vk;
        k.dwControlKeyState = c.mods;
        input_event e;
        alt_code alt;
        // An assertion rather than an expectation, so that the test stops here instead of reading
        // an input that was never given.
        ASSERT_TRUE(key_event_input(k, alt, e));
        // Holds for the rows with word 0 as well: a combination without a word still arrives as a
        // key, not as a character.
        EXPECT_EQ(e.kind, input_event::type::key);
        EXPECT_EQ(e.word, c.word) << "key " << c.vk << " with " << c.mods;
    }
}

// The virtual key code stays 0, so the character alone has to decide the result. 0xD83D is the
// first half of a surrogate pair and must come through as a character, whereas the table above
// expects no input from a second half, 0xDE00.
TEST(WindowsKeys, TypedCharactersReachTheLineAsThemselves) {
    for (const wchar_t ch : {wchar_t{0x5965}, wchar_t{0xFF71}, wchar_t{0xD83D}, wchar_t{L'@'}}) {
        KEY_EVENT_RECORD k{};
        k.bKeyDown = TRUE;
        k.wRepeatCount = 1;
        k.uChar.UnicodeChar = ch;
        input_event e;
        alt_code alt;
        ASSERT_TRUE(key_event_input(k, alt, e));
        EXPECT_EQ(e.kind, input_event::type::character);
        EXPECT_EQ(e.ch, ch);
    }
}

// With Num Lock on, the keypad's digits and signs are typed characters, so
// that a line takes them; the digits keep the keypad's words for the table.
TEST(WindowsKeys, TheKeypadTypesWithNumLockOn) {
    // The low byte of each word is the character typed: keypad 5 gives 0x4C35, and 0x35 is '5'.
    // Both e.ch and e.word are checked, since a line reads the first and a table of keys the
    // second.
    const struct {
        WORD vk;
        wchar_t ch;
        std::uint16_t word;
    } cases[] = {
        {VK_NUMPAD0, L'0', 0x5230}, {VK_NUMPAD5, L'5', 0x4C35}, {VK_NUMPAD9, L'9', 0x4939},
        {VK_DECIMAL, L'.', 0x342E}, {VK_ADD, L'+', 0x0D2B},     {VK_SUBTRACT, L'-', 0x0C2D},
    };
    for (const auto& c : cases) {
        KEY_EVENT_RECORD k{};
        k.bKeyDown = TRUE;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = c.vk;
        k.uChar.UnicodeChar = c.ch;
        k.dwControlKeyState = NUM_LOCK;
        input_event e;
        alt_code alt;
        ASSERT_TRUE(key_event_input(k, alt, e));
        EXPECT_EQ(e.kind, input_event::type::character) << "key " << c.vk;
        EXPECT_EQ(e.ch, c.ch);
        EXPECT_EQ(e.word, c.word);
    }
}

// Builds one event of an Alt sequence. Alt counts as held unless mods says otherwise, so the
// events that release Alt pass NONE or NUM_LOCK, because the Alt bit is gone by then.
KEY_EVENT_RECORD alt_event(WORD vk, BOOL down, wchar_t ch = 0, DWORD mods = ALT) {
    KEY_EVENT_RECORD k{};
    k.bKeyDown = down;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = vk;
    k.uChar.UnicodeChar = ch;
    k.dwControlKeyState = mods;
    return k;
}

// A character on the release of Alt is typed only after a code on the keypad.
TEST(WindowsKeys, AltsReleaseTypesOnlyACodeTypedOnTheKeypad) {
    const KEY_EVENT_RECORD alt_down = alt_event(VK_MENU, TRUE);
    // Each row is a whole sequence starting with Alt going down. With Num Lock off the keypad's 1
    // arrives as VK_END, and only the absence of ENHANCED_KEY tells it from End in the cursor
    // block; that is why one End row types a character on release and the other does not. The last
    // row checks that a code counts once: the second release carries L'1' again but must add
    // nothing.
    const struct {
        const char* what;
        std::vector<KEY_EVENT_RECORD> events;
        std::wstring typed;  // the characters that come, '#' for a key
    } cases[] = {
        {"a code with Num Lock on",
         {alt_down, alt_event(VK_NUMPAD6, TRUE, 0, ALT | NUM_LOCK), alt_event(VK_NUMPAD6, FALSE, 0, ALT | NUM_LOCK),
          alt_event(VK_NUMPAD5, TRUE, 0, ALT | NUM_LOCK), alt_event(VK_MENU, FALSE, L'A', NUM_LOCK)},
         L"##A"},
        {"a code with Num Lock off",
         {alt_down, alt_event(VK_END, TRUE), alt_event(VK_MENU, FALSE, 0x5965, NONE)},
         L"#奥"},
        {"Alt+S, released carrying s",
         {alt_down, alt_event('S', TRUE, L's'), alt_event(VK_MENU, FALSE, L's', NONE)},
         L"#"},
        {"Alt with End of the cursor block",
         {alt_down, alt_event(VK_END, TRUE, 0, ALT | ENHANCED_KEY), alt_event(VK_MENU, FALSE, L'x', NONE)},
         L"#"},
        {"a code, then Alt pressed and released again",
         {alt_down, alt_event(VK_NUMPAD1, TRUE, 0, ALT | NUM_LOCK), alt_event(VK_MENU, FALSE, L'1', NUM_LOCK), alt_down,
          alt_event(VK_MENU, FALSE, L'1', NUM_LOCK)},
         L"#1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives as long as the sequence, unlike in the tests above: it has to carry the keypad
        // code from the digit's event to the release of Alt. A new one for each row keeps the rows
        // apart.
        alt_code alt;
        std::wstring typed;
        for (const KEY_EVENT_RECORD& k : c.events) {
            input_event e;
            // Events without an input leave no trace in typed, such as Alt going down or a digit's
            // release.
            if (!key_event_input(k, alt, e)) continue;
            // For the first row the digits 6 and 5 each add '#' and Alt's release adds 'A', which
            // makes "##A".
            typed += e.kind == input_event::type::character ? e.ch : L'#';
        }
        EXPECT_EQ(typed, c.typed);
    }
}

}  // namespace
