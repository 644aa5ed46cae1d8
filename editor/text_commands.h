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
