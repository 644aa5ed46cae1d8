// The benchmark's floor: the least a curses program does to show a table like
// the editor's on the same terminal. It draws one frame, waits for one key and
// ends, so its start, its frame and its way out can be set beside the editor's.
#include <curses.h>

#include <clocale>
#include <cstdio>

int main() {
    std::setlocale(LC_ALL, "");
    set_escdelay(25);  // as the editor, so a lone Esc costs both the same wait
    if (newterm(nullptr, stdout, stdin) == nullptr) return 1;
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(0);
    leaveok(stdscr, TRUE);
    if (has_colors()) {
        start_color();
        assume_default_colors(COLOR_CYAN, COLOR_BLACK);
    }
    werase(stdscr);

    mvaddstr(0, 10, "<<< vudaz　データユーティリティ Ver.1.00 >>>");
    mvaddstr(1, 1, "国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力");
    for (int i = 0; i < 16; ++i) {
        char row[160];
        const int v = 20 + i * 7;
        std::snprintf(row, sizeof row, " %6d|     武蔵|%4d|%4d|%4d|%4d|%4d|%4d|%4d|   伊達 政宗|%4d|%4d|%4d", i + 1, v,
                      v + 3, v + 1, v + 5, v + 2, v + 9, v + 4, v + 6, v + 8, v + 7);
        mvaddstr(2 + i, 0, row);
    }
    mvaddch(2, 8, '>');
    refresh();

    getch();
    endwin();
    return 0;
}
