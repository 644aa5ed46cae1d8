/*
 * Gives each reason for a failed save its pair of texts, one for the screen and one for standard
 * error. The pairs are static, so the returned reference stays valid after the call and the caller
 * frees nothing. A new reason needs both a pair and a case of its own.
 */
#include "data/write_problem_words.h"

const problem_words& words_for(write_problem problem) {
    static const problem_words none{"", ""};
    static const problem_words no_permission{"書込権限なし", "no permission"};
    static const problem_words read_only{"読取専用", "read-only"};
    static const problem_words disk_full{"ディスク満杯", "disk full"};
    static const problem_words too_large{"サイズ上限超過", "file too large for the limit"};
    static const problem_words not_a_file{"ファイルでない", "not a regular file"};
    static const problem_words busy{"他の保存中", "another save is under way"};
    static const problem_words held{"他のプログラムが使用中", "held open by another program"};
    static const problem_words io_error{"入出力エラー", "I/O error"};
    static const problem_words changed{"他で変更済", "changed by another program"};
    // No default: a new reason does not compile until it has its words.
    switch (problem) {
        case write_problem::none: return none;
        case write_problem::no_permission: return no_permission;
        case write_problem::read_only: return read_only;
        case write_problem::disk_full: return disk_full;
        case write_problem::too_large: return too_large;
        case write_problem::not_a_file: return not_a_file;
        case write_problem::busy: return busy;
        case write_problem::held: return held;
        case write_problem::io_error: return io_error;
        case write_problem::changed: return changed;
    }
    // Reached only by a value that no case lists, such as one cast from an integer; it reads as an
    // I/O error.
    return io_error;
}
