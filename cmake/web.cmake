# The web page: the program built with emscripten, shown by the page's script.
# Its iconv has no code page 932, so the tables come from the generator built
# for and run on the build machine, with that machine's compiler and iconv.
find_program(HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(host_table_gen ${PROJECT_BINARY_DIR}/cp932_table_gen_host)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/cp932_tables.cpp
                   COMMAND ${HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/tools/cp932_table_gen.cpp -o ${host_table_gen}
                   COMMAND ${host_table_gen} ${PROJECT_BINARY_DIR}/cp932_tables.cpp
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/cp932_table_gen.cpp ${PROJECT_SOURCE_DIR}/text/cp932_tables.h
                   VERBATIM)
# The POSIX pieces are those of Linux too (cmake/platform.cmake).
set(TEXT_PLATFORM_SOURCES
  ${PROJECT_BINARY_DIR}/cp932_tables.cpp
  ${POSIX_TEXT_SOURCES}
  text/web/message_locale.cpp
)
set(CONSOLE_PLATFORM_SOURCES
  console/web/terminal.cpp
  console/web/web_backend.cpp
  ${POSIX_CONSOLE_SOURCES}
)
set(DATA_PLATFORM_SOURCES
  data/web/file_read.cpp
  data/web/file_write.cpp
  data/web/new_file.cpp
  data/web/page_tables.cpp
  data/web/web_file_calls.cpp
  data/web/user_folders.cpp
  ${POSIX_DATA_SOURCES}
)
# The key loop waits on the page's next key event. Every function that may be
# on the stack while it waits is rewritten to be able to stop there, which
# takes every function with an indirect call, and what calls it, as one that
# may: leaving out the runtime's own (allocation, printf's streams, the C++
# ABI's casts, a string search), which never wait for a key however they are
# called, halves the program's code.
target_link_options(platform_libraries INTERFACE -sASYNCIFY -sALLOW_MEMORY_GROWTH=1
  "-sASYNCIFY_REMOVE=['operator.new*','std::__2::__libcpp_allocate*','*__str_find_first_of*','__vfprintf_internal','printf_core','pop_arg','__fwritex','fflush','close_file','__cxxabiv1::*']")
# The page is what a player downloads: optimised for size.
add_compile_options(-Oz)
# emcc runs its own JavaScript tools with node, which finds their modules
# (acorn) only where Debian puts them when node is not Debian's own.
if(IS_DIRECTORY /usr/share/nodejs)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()
