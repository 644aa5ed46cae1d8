// The page's entry: the program's main, ended through exit so that its status
// reaches the page, which a return from an asynchronous main does not.
#include <cstdlib>

int zerariri_main(int argc, char** argv);

int main(int argc, char** argv) { std::exit(zerariri_main(argc, argv)); }
