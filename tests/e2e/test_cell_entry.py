"""Typing new values into the table in a real terminal."""

import unittest

from tmux_session import (BUILT_IN, PROMPT_ROW, SEPARATORS, TmuxSession, cell_text, cp932_columns, field,
                          misaligned)


class CellEntry(unittest.TestCase):
    def test_kanji_name_and_number_redraw_the_row_aligned(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.keys("Down", "Down", "Space")
            s.wait_text("名称 (cancel='/') ->")
            self.assertEqual(s.cursor(), (20, PROMPT_ROW, True))
            s.text("出羽国")
            s.keys("Enter")
            s.wait_for(lambda sc: "出羽国" in sc[4], "the new name in row 3")
            s.keys(*["Right"] * 8, "Space")
            s.wait_text("名称 (cancel='/') ->")
            s.text("最上 義守")
            s.keys("Enter")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("999")
            s.keys("Enter")
            screen = s.wait_for(lambda sc: "最上 義守|>999" in sc[4], "the new number in row 3")
            self.assertEqual(misaligned([screen[4]]), [])
            self.assertEqual(cell_text(screen[4], 0, SEPARATORS[1] - 1), "      3|   出羽国")
            self.assertEqual(screen[PROMPT_ROW].strip(), "")
            self.assertFalse(s.cursor()[2])
            self.assertEqual(screen[5], s.screen()[5])

    def test_refused_character_rings_the_bell_and_is_not_stored(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.keys("Space")
            s.wait_text("名称 (cancel='/') ->")
            self.assertEqual(s.info("#{window_bell_flag}"), "0")
            s.text("aé")
            s.wait_for(lambda sc: "->a" in sc[PROMPT_ROW], "the accepted character echoed")
            s.wait_for(lambda sc: s.info("#{window_bell_flag}") == "1", "the bell")
            s.text("b")
            s.keys("Enter")
            screen = s.wait_for(lambda sc: field(sc[2], 0) == ">      ab", "the new name")
            self.assertNotIn("é", "".join(screen))

    def test_long_and_refused_lines_come_back_and_leave_the_prompt_rows_blank(self):
        """A refused line comes back to be mended, the reason on the status line where the line
        leaves it room; the row below the prompt is the status line's: a long line takes it, and
        leaves it to the status line again. Esc empties the line, and "/" still cancels."""
        blank = " " * 80
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            for field_keys, line, prompt, reason in (
                    (["Right"], "7" * 150, "数値 (cancel='/') ->", None),
                    (["Right"] * 7, "A甲斐信濃越後", "名称 (cancel='/') ->",
                     "1 奥羽 大名 13バイト: 11バイト(全角5字)まで")):
                with self.subTest(line=line):
                    s.keys(*field_keys, "Space")
                    s.wait_text(prompt)
                    s.text(line)
                    typed = line[:99]  # the rest is refused with the bell
                    echoed = lambda sc: typed in (sc[PROMPT_ROW] + sc[PROMPT_ROW + 1]).replace(" ", "")
                    s.wait_for(echoed, "the line echoed")
                    s.keys("Enter")  # refused: out of range, or 13 bytes for a daimyo name
                    if reason:
                        screen = s.wait_text(reason)
                        self.assertTrue(screen[PROMPT_ROW + 1].startswith(BUILT_IN), screen[PROMPT_ROW + 1])
                    screen = s.wait_for(echoed, "the refused line back")
                    end = PROMPT_ROW * 80 + 20 + cp932_columns(typed)  # the caret after the line
                    self.assertEqual(s.cursor(), (end % 80, end // 80, True))
                    s.keys("Escape")
                    s.wait_for(lambda sc: sc[PROMPT_ROW].rstrip() == prompt, "the line emptied")
                    s.text("/")
                    s.keys("Enter")
                    screen = s.wait_for(lambda sc: sc[PROMPT_ROW] == blank, "the prompt row blank")
                    self.assertTrue(screen[PROMPT_ROW + 1].startswith(BUILT_IN), screen[PROMPT_ROW + 1])

    def test_the_cell_being_typed_stands_out_until_the_line_is_taken(self):
        """In black on cyan where the terminal has colours, in reverse video where it has none; the
        status line names the province and the field."""
        for term, marked in (("xterm-256color", "\x1b[30m\x1b[46m  32"), ("vt100", "\x1b[7m  32")):
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}) as s:
                s.wait_text("摂津")
                s.keys("Right", "Down", "Space")
                screen = s.wait_text("数値 (cancel='/') ->")
                self.assertIn(" 2 岩城 金: 1から999まで", screen[24])
                self.assertIn("|" + marked, s.screen_with_attributes()[3])
                s.text("50")
                s.keys("Enter")
                s.wait_for(lambda sc: field(sc[3], 1) == "> 50", "the value stored")
                row = s.screen_with_attributes()[3]
                self.assertNotIn("\x1b[46m", row)
                self.assertNotIn("\x1b[7m", row)

    def test_slash_cancels_and_blanks_the_prompt(self):
        with TmuxSession.editor() as s:
            before = s.wait_text("摂津")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("/")
            s.keys("Enter")
            screen = s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the prompt blanked")
            self.assertEqual(screen[3:18], before[3:18])
            self.assertEqual(field(screen[2], 1), "> 42")


if __name__ == "__main__":
    unittest.main()
