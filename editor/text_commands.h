// The commands that work on the scenario as text, without the table screen.
// Each takes the arguments after its option and returns the exit status.
#pragma once

// --export [--excel] [FILE]: the data file as CSV on standard output.
int run_export(int count, char** args);
// --import CSV [FILE]: the changes in a CSV saved into the data file.
int run_import(int count, char** args);
// --check [FILE]: what is wrong with a data file, one line each.
int run_check(int count, char** args);
// --map [FILE]: the provinces and their links as a Graphviz graph.
int run_map(int count, char** args);
// --merge BASE OURS THEIRS: what THEIRS changed from BASE merged into OURS, cell by cell.
int run_merge(int count, char** args);
// What the CSV of the cells that conflict adds to the merged file's name.
inline constexpr char CONFLICTS_SUFFIX[] = ".conflicts.csv";
// --diff A B: the cells that differ between two data files.
int run_diff(int count, char** args);
// --textconv FILE: the data file as text for git, whatever it holds.
int run_textconv(int count, char** args);
// --git-setup [--global]: git told to show, diff and merge rida.ini as cells.
int run_git_setup(int count, char** args);
