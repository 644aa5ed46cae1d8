#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "console/key_decoder.h"
#include "work_dir.h"

namespace {

// The PC's words for the keys, written out here as a PC program knows them.
const struct {
    std::uint16_t word;
    const char* name;
} key_names[] = {
    {0x0000, "~"},    {0x4800, "up"},   {0x5000, "down"},  {0x4B00, "left"}, {0x4D00, "right"}, {0x4700, "home"},
    {0x4F00, "end"},  {0x4900, "pgup"}, {0x5100, "pgdn"},  {0x5200, "ins"},  {0x5300, "del"},   {0x7700, "^home"},
    {0x7500, "^end"}, {0x0E08, "bs"},   {0x1C0D, "enter"}, {0x3B00, "f1"},   {0x3C00, "f2"},    {0x3D00, "f3"},
    {0x3E00, "f4"},   {0x3F00, "f5"},   {0x4000, "f6"},    {0x4100, "f7"},   {0x4200, "f8"},    {0x4300, "f9"},
    {0x4400, "f10"},  {0x8500, "f11"},  {0x8600, "f12"},   {0x5230, "kp0"},  {0x4F31, "kp1"},   {0x5032, "kp2"},
    {0x5133, "kp3"},  {0x4B34, "kp4"},  {0x4C35, "kp5"},   {0x4D36, "kp6"},  {0x4737, "kp7"},   {0x4838, "kp8"},
    {0x4939, "kp9"},
};

// Events written short: a character as itself, a key by name, a key of no
// word as "~", a pasted character as "p" and the character, the end as "$".
// A character's word must be its key's, a pasted one's none.
std::string describe(const input_event& e) {
    switch (e.kind) {
        case input_event::type::character: {
            const std::string c = e.ch < 0x80 ? std::string(1, static_cast<char>(e.ch)) : "U+" + std::to_string(e.ch);
            const std::uint16_t word = e.pasted ? 0 : input_event::character(e.ch).word;
            return (e.pasted ? "p" : "") + c + (e.word == word ? "" : "(word " + std::to_string(e.word) + ")");
        }
        case input_event::type::key:
            for (const auto& k : key_names) {
                if (k.word == e.word) return k.name;
            }
            return "word " + std::to_string(e.word);
        case input_event::type::end_of_input: return "$";
        case input_event::type::resize: return "resize";
        case input_event::type::pointer: {
            const char* actions[] = {"press", "release", "wheel-up", "wheel-down"};
            const pointer_report& p = e.pointer;
            return std::string(actions[static_cast<int>(p.action)]) + "(" + std::to_string(p.button) + ")@" +
                   std::to_string(p.col) + "," + std::to_string(p.row) + (e.word == 0 ? "" : "(a word)");
        }
    }
    return "?";
}

// Each arrival at its time in milliseconds; input ends after the last.
struct arrival {
    std::int64_t at;
    std::string bytes;
};

// Every event the decoder gives, asked at each arrival, at each deadline before
// the next arrival, and after the end.
std::string decode(const std::vector<arrival>& arrivals, const key_decoder& start = {}) {
    key_decoder d = start;
    std::string out;
    const auto drain = [&](std::int64_t now) {
        while (const auto e = decoder_next(d, now)) out += describe(*e) + " ";
    };
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        decoder_feed(d, arrivals[i].bytes, arrivals[i].at);
        drain(arrivals[i].at);
        const std::int64_t next = i + 1 < arrivals.size() ? arrivals[i + 1].at : INT64_MAX;
        for (std::int64_t due = decoder_deadline(d); due >= 0 && due < next; due = decoder_deadline(d)) {
            const std::size_t before = out.size();
            drain(due);
            if (out.size() == before) break;
        }
    }
    decoder_end(d);
    out += describe(*decoder_next(d, INT64_MAX));
    return out;
}

std::string decode(const std::string& bytes) { return decode({{0, bytes}}); }

struct decoder_case {
    const char* what;
    std::string bytes;
    std::string events;
};

void expect_all(const std::vector<decoder_case>& cases) {
    for (const decoder_case& c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.what;
}

TEST(KeyDecoder, EverySequenceIsOneUnit) {
    expect_all({
        {"plain text and Enter", "s S 1\r", "s   S   1 \r $"},
        {"cursor keys, both modes", "\x1b[A\x1b[B\x1bOC\x1bOD", "up down right left $"},
        {"modified arrows do nothing", "\x1b[1;5D\x1b[1;2A\x1b[1;3C", "~ ~ ~ $"},
        {"Home and End in all their forms", "\x1b[1~\x1b[4~\x1b[H\x1bOH\x1b[7~\x1b[8~\x1b[F\x1bOF",
         "home end home home home end end end $"},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "ins del pgup pgdn $"},
        {"modified editing keys", "\x1b[5;5~\x1b[3;2~", "~ ~ $"},
        {"Ctrl-Home and Ctrl-End: xterm, VT220 and rxvt forms", "\x1b[1;5H\x1b[1;5F\x1b[1;5~\x1b[4;5~\x1b[7^\x1b[8^",
         "^home ^end ^home ^end ^home ^end $"},
        {"Home and End with other modifiers do nothing", "\x1b[1;2H\x1b[1;3F\x1b[1;6H\x1b[7$\x1b[5^\x1b[1;5A",
         "~ ~ ~ ~ ~ ~ $"},
        {"function keys", "\x1bOP\x1b[11~\x1b[15~\x1b[17~\x1b[24~\x1b[1;2P\x1b[25~\x1b[34~", "f1 f1 f5 f6 f12 ~ ~ ~ $"},
        {"the linux console's F1 to F5", "\x1b[[A\x1b[[E", "f1 f5 $"},
        {"rxvt's modified keys", "\x1b[2$\x1b[5^\x1b[3@\x1b[a\x1bOa", "~ ~ ~ ~ ~ $"},
        {"keypad in application mode", "\x1bOp\x1bOq\x1bOy\x1bOM\x1bOk\x1bOo", "kp0 kp1 kp9 enter + / $"},
        {"back-tab, focus, unknown finals", "\x1b[Z\x1b[I\x1b[O\x1b[?1;2c\x1b[27;5;49~", "~ ~ ~ ~ ~ $"},
        {"SS3 with a modifier", "\x1bO5A", "~ $"},
        {"control strings, ST or BEL", "\x1b]0;title\x07\x1bP1$r\x1b\\\x1b_app\x1b\\x", "~ ~ ~ x $"},
        {"Alt with a key",
         "\x1bx\x1b"
         "1\x1b\x7f",
         "~ ~ ~ $"},
        {"Alt with a sequence", "\x1b\x1b[A", "~ $"},
        {"a sequence broken off", "\x1b[1;\x80x", "~ ~ x $"},
        {"a stray paste end", "\x1b[201~x", "~ x $"},
        {"Esc at once followed by a paste", "\x1b\x1b[200~s\x1b[201~", "\x1b ps $"},
        {"a control string broken off by a sequence", "\x1b]0;title\x1b[A", "~ up $"},
        {"a pointer report broken off by a sequence", "\x1b[Ma\x1b[A", "~ up $"},
    });
}

// The pointer in both forms terminals report it: SGR (mode 1006), and X10 as
// every terminal with reporting sends it without, cells counted from 1 there
// and from 0 here.
TEST(KeyDecoder, ThePointerInBothForms) {
    expect_all({
        {"SGR press and release", "\x1b[<0;12;5M\x1b[<0;12;5mx", "press(0)@11,4 release(0)@11,4 x $"},
        {"the other buttons", "\x1b[<1;1;1M\x1b[<2;1;1m", "press(1)@0,0 release(2)@0,0 $"},
        {"SGR past X10's last column", "\x1b[<0;300;2M", "press(0)@299,1 $"},
        {"the wheel, once a step", "\x1b[<64;1;1M\x1b[<65;80;25M\x1b[<64;1;1m",
         "wheel-up(0)@0,0 wheel-down(0)@79,24 ~ $"},
        {"modifiers held change nothing", "\x1b[<16;3;4M\x1b[<4;3;4M\x1b[<8;3;4m",
         "press(0)@2,3 press(0)@2,3 release(0)@2,3 $"},
        {"motion, sideways wheel, further buttons", "\x1b[<32;3;4M\x1b[<35;3;4M\x1b[<66;1;1M\x1b[<128;1;1M",
         "~ ~ ~ ~ $"},
        {"SGR reports of no cell", "\x1b[<0;1M\x1b[<0;1;1;1M\x1b[<0;0;1M\x1b[<0:1;1;1M\x1b[<;1;1M\x1b[<0;1;1x",
         "~ ~ ~ ~ ~ ~ $"},
        {"X10 press, release and wheel", "\x1b[M \xff!\x1b[M#!!\x1b[M`\"#\x1b[Ma!!",
         "press(0)@222,0 release(-1)@0,0 wheel-up(0)@1,2 wheel-down(0)@0,0 $"},
        {"X10 of no cell", "\x1b[M  !\x1b[M !\x1f", "~ ~ $"},
        {"a pointer inside a paste is text", "\x1b[200~\x1b[<0;1;1M\x1b[201~", "p\x1b p[ p< p0 p; p1 p; p1 pM $"},
    });
}

// Split anywhere, however long the pause, a report is still one pointer event.
TEST(KeyDecoder, APointerReportSplitAnywhereIsOneEvent) {
    const struct {
        std::string bytes, event;
    } reports[] = {{"\x1b[<0;12;5M", "press(0)@11,4 "}, {"\x1b[M !!", "press(0)@0,0 "}};
    for (const auto& r : reports) {
        // Split after its Esc, the Esc waited no longer than a lone Esc does: the rest is typed.
        std::string typed = "\x1b ";
        for (const char c : r.bytes.substr(1)) typed += std::string(1, c) + " ";
        for (const std::int64_t gap : {30, 1000, 3000}) {
            for (std::size_t at = 1; at < r.bytes.size(); ++at) {
                EXPECT_EQ(decode({{0, r.bytes.substr(0, at)}, {gap, r.bytes.substr(at)}, {2 * gap, "s"}}),
                          (at == 1 ? typed : r.event) + "s $")
                    << "split after byte " << at << " for " << gap << " ms";
            }
        }
    }
}

// Keys in the progressive encoding (CSI code ; modifiers u), as terminals
// send them once a program, this one or another before it, turned it on:
// each bound key as its classic form gives it.
TEST(KeyDecoder, TheProgressiveEncodingGivesTheClassicKeys) {
    using namespace std::string_literals;
    expect_all({
        {"Esc, Enter, Tab and Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", "\x1b \r \t \x7f $"},
        {"with Shift and Ctrl, as their classic forms",
         "\x1b[27;5u\x1b[27;2u\x1b[13;5u\x1b[13;2u\x1b[127;5u\x1b[127;2u\x1b[127;6u\x1b[9;5u",
         "\x1b \x1b \r \r \b \x7f \b \t $"},
        {"Shift with Tab is back-tab", "\x1b[9;2u\x1b[9;6u", "~ ~ $"},
        {"with Alt, Super and the rest: Esc first in the classic forms", "\x1b[27;3u\x1b[13;3u\x1b[127;7u\x1b[9;9u",
         "~ ~ ~ ~ $"},
        {"Ctrl with letters, Shift or not",
         "\x1b[115;5u\x1b[114;5u\x1b[108;5u\x1b[117;5u\x1b[115;6u\x1b[109;5u\x1b[104;5u",
         "\x13 \x12 \x0c \x15 \x13 \r \b $"},
        {"Ctrl with other keys, as terminals map them", "\x1b[91;5u\x1b[63;5u\x1b[56;5u\x1b[49;5u\x1b[59;5u",
         "\x1b \x7f \x7f 1 ; $"},
        {"Ctrl with Space", "\x1b[32;5ux", "\0 x $"s},
        {"Ctrl with another layout's letter, by the US key at its place", "\x1b[1089::115;5u\x1b[1089;5u", "\x13 ~ $"},
        {"Alt with letters, and Ctrl with Alt", "\x1b[115;3u\x1b[115;7u\x1b[115;4u\x1b[115;17u", "~ ~ ~ ~ $"},
        {"typing keys, when the terminal reports every key", "\x1b[115u\x1b[117u\x1b[32u\x1b[49u\x1b[47u\x1b[1082u",
         "s u   1 / U+1082 $"},
        {"Shift and Caps Lock on letters", "\x1b[115;2u\x1b[115;65u\x1b[115;66u\x1b[49;65u", "S S s 1 $"},
        {"Shift on other keys: the character only where the terminal reports it",
         "\x1b[49:33;2u\x1b[49;2u\x1b[59:58;2u", "! ~ : $"},
        {"the text the terminal reports with the key", "\x1b[97;2;65u\x1b[0;;229u\x1b[97;3;229u\x1b[0u",
         "A U+229 U+229 ~ $"},
        {"keys let go do nothing, held keys repeat",
         "\x1b[115;5:3u\x1b[115;5:2u\x1b[27;1:1u\x1b[1;1:3A\x1b[1;1:2B\x1b[5;1:3~\x1b[5;1:2~",
         "~ \x13 \x1b ~ down ~ pgup $"},
        {"Num Lock and Caps Lock are no modifiers",
         "\x1b[1;129A\x1b[1;65D\x1b[1;133H\x1b[5;129~\x1b[27;129u\x1b[115;133u", "up left ^home pgup \x1b \x13 $"},
        {"the keypad by its own numbers: digits", "\x1b[57399u\x1b[57401;129u\x1b[57408u", "kp0 kp2 kp9 $"},
        {"the keypad's other keys", "\x1b[57409u\x1b[57413u\x1b[57414u\x1b[57415u\x1b[57416u", ". + enter = , $"},
        {"the keypad's cursor keys", "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u\x1b[57421u\x1b[57422u",
         "left right up down pgup pgdn $"},
        {"the keypad's editing keys and middle key",
         "\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u\x1b[57427u\x1b[57427~", "home end ins del kp5 kp5 $"},
        {"the keypad modified", "\x1b[57423;5u\x1b[57424;5u\x1b[57419;3u\x1b[57413;5u\x1b[57399;2u",
         "^home ^end ~ ~ ~ $"},
        {"keys without a word: F13, modifier and lock keys, media keys", "\x1b[57376u\x1b[57441u\x1b[57358u\x1b[57428u",
         "~ ~ ~ ~ $"},
        {"numbers that are no key", "\x1b[u\x1b[8u\x1b[55296u\x1b[1114112u\x1b[99999999999u\x1b[97;0u",
         "~ ~ ~ ~ ~ ~ $"},
        {"the terminal's answers and forms no key has", "\x1b[?1u\x1b[>1u\x1b[97;1;97;1u\x1b[97 u", "~ ~ ~ ~ $"},
        {"F1 to F4 in their CSI forms", "\x1b[P\x1b[Q\x1b[R\x1b[S\x1b[13~", "f1 f2 f3 f4 f3 $"},
        {"a cursor position report is no F3", "\x1b[12;40R\x1b[1;1R\x1b[1;5R", "~ ~ ~ $"},
    });
    EXPECT_EQ(decode({{0, "\x1b[115;"}, {5, "5u"}}), "\x13 $") << "Ctrl-S in two reads";
    EXPECT_EQ(decode({{0, "\x1b[27u"}, {5, "x"}}), "\x1b x $") << "Esc at once followed by a key is still Esc";
}

TEST(KeyDecoder, EscWaitsForTheDelayASequenceLonger) {
    EXPECT_EQ(decode({{0, "\x1b"}}), "\x1b $");
    EXPECT_EQ(decode({{0, "\x1b"}, {100, "x"}}), "\x1b x $") << "Esc, then a key after the delay";
    EXPECT_EQ(decode({{0, "\x1b"}, {10, "x"}}), "~ $") << "Esc at once followed by a key is Alt";
    EXPECT_EQ(decode({{0, "\x1b[1;"}, {10, "5D"}, {200, "s"}}), "~ s $") << "a sequence in two reads";
    EXPECT_EQ(decode({{0, "\x1bO"}, {5, "A"}}), "up $");
    EXPECT_EQ(decode({{0, "\x1b[1;"}, {3000, "5D"}}), "~ $") << "a sequence waits seconds for its final byte";
    EXPECT_EQ(decode({{0, "\x1b["}, {SEQUENCE_WAIT_MS + 10, "A"}}), "~ A $") << "the rest after the wait is typed";
    key_decoder slow;
    slow.esc_delay_ms = 300;
    EXPECT_EQ(decode({{0, "\x1b"}, {100, "x"}}, slow), "~ $") << "ESCDELAY longer than the gap";

    // Bytes are told apart by when they came, not by when they are taken: a
    // program busy for a while still reads Esc, then 1.
    for (const auto& [at, events] : {std::pair{10, "~ "}, std::pair{100, "\x1b 1 "}}) {
        key_decoder late;
        decoder_feed(late, "\x1b", 0);
        decoder_feed(late, "1", at);
        std::string out;
        while (const auto e = decoder_next(late, 500)) out += describe(*e) + " ";
        EXPECT_EQ(out, events) << "1 after " << at << " ms";
    }

    // The backends wake for a lone Esc at its delay, also right after a paste;
    // an unfinished sequence keeps them asleep for its whole wait.
    key_decoder d;
    decoder_feed(d, "\x1b[200~a\x1b[201~", 990);
    EXPECT_EQ(describe(*decoder_next(d, 990)), "pa");
    EXPECT_EQ(decoder_deadline(d), 990) << "the end marker is whole";
    EXPECT_FALSE(decoder_next(d, 990));
    decoder_feed(d, "\x1b", 1000);
    EXPECT_EQ(decoder_deadline(d), 1025);
    EXPECT_FALSE(decoder_next(d, 1024));
    EXPECT_EQ(describe(*decoder_next(d, 1025)), "\x1b");
    EXPECT_EQ(decoder_deadline(d), -1);
    decoder_feed(d, "\x1b[2", 2000);
    EXPECT_EQ(decoder_deadline(d), 2000 + SEQUENCE_WAIT_MS);
}

TEST(KeyDecoder, TheDescriptionNamesWhatTheCommonFormsDoNot) {
    key_decoder d;
    d.described = {{"\x1b[5$", KEY_WORD_F3}, {"\x1bOr", KEY_WORD_KEYPAD_5}};
    EXPECT_EQ(decode({{0, "\x1b[5$\x1b[6$\x1bOr"}}, d), "f3 ~ kp2 $");
}

TEST(KeyDecoder, UndecodableBytesAreDropped) {
    expect_all({
        {"a Latin-1 byte, then keys", "\xe9\x1b[A\x7f", "~ up \x7f $"},
        {"0xFF and a broken UTF-8 sequence", "\xff\xe3\x81x", "~ ~ ~ x $"},
        {"a UTF-8 character", "\xe5\x8c\x97", "U+21271 $"},
        {"cut off by the end of input", "a\xe3\x81", "a ~ $"},
    });
    EXPECT_EQ(decode({{0, "\xe5\x8c"}, {10, "\x97"}}), "U+21271 $") << "a character in two reads";

    // As a Windows console's virtual-terminal input gives them: strict UTF-8
    // whatever the locale, each bad run dropped up to the byte that breaks it.
    key_decoder utf8;
    utf8.utf8 = true;
    EXPECT_EQ(decode({{0, "\xe5\x8c\x97\xff\xe3\x81x\xc0\x80\xed\xa0\x80y"}}, utf8), "U+21271 ~ ~ x ~ ~ ~ y $");
}

// Decodes in another of the locales the editor runs in, made on the spot.
class KeyDecoderLocale : public testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    const work_dir dir{"zerariri-locale"};
    void SetUp() override {
        const std::string folder = dir.path().string();
        const auto [charmap, locale] = GetParam();
        run_program("localedef", {"-c", "-i", "ja_JP", "-f", charmap, folder + "/" + locale});
        setenv("LOCPATH", folder.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << "localedef could not make " << locale;
    }
    void TearDown() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        unsetenv("LOCPATH");
    }
};

TEST_P(KeyDecoderLocale, TheLocalesCharactersWholeAndItsBadBytesDropped) {
    if (std::string(GetParam().first) == "EUC-JP") {
        expect_all({
            {"kanji, half-width kana and JIS X 0212", "\xcb\xcc\x8e\xb1\x8f\xb0\xa1", "U+21271 U+65393 U+19970 $"},
            {"bytes EUC-JP has no character for",
             "\xff\x8e"
             "a\xa1\x1b[Ax",
             "~ ~ a ~ up x $"},
        });
        EXPECT_EQ(decode({{0, "\xcb"}, {10, "\xcc"}}), "U+21271 $");
    } else {
        expect_all({
            {"kanji and half-width kana", "\x96\x6b\xb1", "U+21271 U+65393 $"},
            {"a first byte with no second", "\x81\x1b[Ax", "~ up x $"},
            {"bytes Shift_JIS has no character for",
             "\xa0\xfd"
             "a",
             "~ ~ a $"},
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Japanese, KeyDecoderLocale,
                         testing::Values(std::pair{"EUC-JP", "ja_JP.eucJP"}, std::pair{"SHIFT_JIS", "ja_JP.sjis"}),
                         [](const auto& info) {
                             return std::string(info.param.first) == "EUC-JP" ? "EucJp" : "ShiftJis";
                         });

TEST(KeyDecoder, PastesAreTextOnlyUpToTheirFirstLineBreak) {
    expect_all({
        {"one line", "\x1b[200~Os 1\x1b[201~s", "pO ps p  p1 s $"},
        {"a line break ends what is typed", "\x1b[200~ab\r1\x1b[A\x1b[201~s", "pa pb s $"},
        {"keys inside a paste are text", "\x1b[200~\x15\x7f\x1b\x1b[201~", "p\x15 p\x7f p\x1b $"},
        {"cut off by the end of input", "\x1b[200~ab", "pa pb $"},
        {"two pastes", "\x1b[200~a\rb\x1b[201~\x1b[200~c\x1b[201~", "pa pc $"},
    });
    EXPECT_EQ(decode({{0, "\x1b[200~ab\x1b[2"}, {10, "01~"}, {20, "s"}}), "pa pb s $") << "the end marker split";
}

// However a slow link splits a paste, at every byte of its markers and its
// text and for seconds at a time, none of it is read as keys: only the key
// pressed after it. Split at its start marker's Esc, the Esc is the Esc key
// (it cannot wait longer) and the rest still opens the paste.
TEST(KeyDecoder, APasteSplitAnywhereStaysText) {
    const std::string paste = "\x1b[200~s1\r2\x1b[201~";
    for (const std::int64_t gap : {100, 150, 1000, 3000}) {
        for (std::size_t at = 1; at < paste.size(); ++at) {
            const std::string expected = std::string(at == 1 ? "\x1b " : "") + "ps p1 s $";
            EXPECT_EQ(decode({{0, paste.substr(0, at)}, {gap, paste.substr(at)}, {2 * gap, "s"}}), expected)
                << "split after byte " << at << " for " << gap << " ms";
        }
    }
    std::vector<arrival> bytes;
    for (std::size_t i = 0; i < paste.size(); ++i)
        bytes.push_back({static_cast<std::int64_t>(i) * 1000 + 2000, paste.substr(i, 1)});
    EXPECT_EQ(decode(bytes), "\x1b ps p1 $") << "a byte a second";
}

// A paste whose end marker never comes holds everything up to a long pause,
// and what it held, a marker cut short among it, is never typed; after the
// pause keys are keys again.
TEST(KeyDecoder, APasteWithoutItsEndEndsAfterALongPause) {
    const int idle = PASTE_IDLE_MS;
    EXPECT_EQ(decode({{0, "\x1b[200~a"}, {3000, "s1"}, {6000, "\x1b[A"}}), "pa ps p1 p\x1b p[ pA $");
    EXPECT_EQ(decode({{0, "\x1b[200~ab"}, {idle + 50, "\x1b"}}), "pa pb \x1b $");
    EXPECT_EQ(decode({{0, "\x1b[200~a"}, {idle + 50, "\x1bOAs"}}), "pa up s $");
    EXPECT_EQ(decode({{0, "\x1b[200~a\x1b[20"}, {idle + 50, "s"}}), "pa s $") << "a marker cut short";
    EXPECT_EQ(decode({{0, "\x1b[200~a\xe3\x81"}, {idle + 50, "s"}}), "pa s $") << "a character cut short";
    EXPECT_EQ(decode({{0, "\x1b[200~a\xe4"}, {99, "\xb0"}, {99 + idle, "\x84s"}}), "pa ~ s $")
        << "a character cut short by the second of two pauses";

    // Bytes that arrive after the pause before the earlier ones were taken.
    key_decoder d;
    decoder_feed(d, "\x1b[200~a\x1b[2", 0);
    decoder_feed(d, "s", idle + 50);
    std::string out;
    while (const auto e = decoder_next(d, idle + 50)) out += describe(*e) + " ";
    EXPECT_EQ(out, "pa s ");
}

// After a discard only bytes fed later give events, and what the discarded
// bytes began goes on: a paste stays a paste, a start marker's rest opens it.
TEST(KeyDecoder, ADiscardDropsWhatWasReadAndKeepsAPasteOpen) {
    const struct {
        const char* what;
        std::string before, after, events;
    } cases[] = {
        {"keys", "s1\x1b[A", "2", "2 "},
        {"a lone Esc", "\x1b", "2", "2 "},
        {"a paste's start", "\x1b[200~a", "s1\x1b[201~2", "ps p1 2 "},
        {"a start marker cut short", "\x1b[20", "0~s1\x1b[201~2", "ps p1 2 "},
        {"a sequence cut short", "\x1b[1;", "5D2", "2 "},
    };
    for (const auto& c : cases) {
        key_decoder d;
        decoder_feed(d, c.before, 0);
        decoder_discard(d);
        std::string out;
        while (const auto e = decoder_next(d, 100)) out += describe(*e) + " ";
        decoder_feed(d, c.after, 200);
        while (const auto e = decoder_next(d, 300)) out += describe(*e) + " ";
        EXPECT_EQ(out, c.events) << c.what;
    }
}

}  // namespace
