# What differs between the systems zerariri is built for: the files in each
# layer's linux/, windows/ or web/ folder, which implement console/terminal.h,
# console/other_program.h, text/terminal_locale.h, text/cp932_convert.h,
# data/file_read.h, data/file_write.h, data/new_file.h, data/path_name.h,
# data/kept_file.h and data/user_folders.h, listed by layer (TEXT_, CONSOLE_
# and DATA_PLATFORM_SOURCES), and what they link with (the interface library
# platform_libraries).
add_library(platform_libraries INTERFACE)
# What Linux and the web page share, as POSIX systems whose C libraries answer
# alike: the code page 932 conversions over the tables, the locale's character
# widths, the monotonic clock, plain output, path names and the errno table.
set(POSIX_TEXT_SOURCES text/posix/cp932_convert.cpp text/posix/terminal_locale.cpp)
set(POSIX_CONSOLE_SOURCES console/posix/monotonic_ms.cpp console/posix/plain_output.cpp)
set(POSIX_DATA_SOURCES data/posix/file_fault.cpp data/posix/path_name.cpp)
if(EMSCRIPTEN)
  include(cmake/web.cmake)
elseif(WIN32)
  set(TEXT_PLATFORM_SOURCES
    text/windows/cp932_convert.cpp
    text/windows/message_locale.cpp
    text/windows/terminal_locale.cpp
    text/windows/wide_text.cpp
  )
  set(CONSOLE_PLATFORM_SOURCES
    console/windows/command_line_quote.cpp
    console/windows/other_program.cpp
    console/windows/terminal.cpp
    console/windows/windows_backend.cpp
    console/windows/windows_console_calls.cpp
    console/windows/windows_input_batch.cpp
    console/windows/windows_keys.cpp
    console/windows/windows_restore.cpp
  )
  set(DATA_PLATFORM_SOURCES
    data/windows/file_fault.cpp
    data/windows/file_lookup.cpp
    data/windows/file_read.cpp
    data/windows/file_write.cpp
    data/windows/kept_file.cpp
    data/windows/new_file.cpp
    data/windows/path_name.cpp
    data/windows/user_folders.cpp
    data/windows/windows_file_calls.cpp
    data/windows/windows_path.cpp
  )
  # One file with nothing to install: the C++ runtime and the threads library inside it.
  target_link_options(platform_libraries INTERFACE -static)
  # Optimised for size: the exe is what a player downloads, and the editor
  # waits on keys and on the disk, not on its code (-O2 makes it a third larger).
  add_compile_options(-Os)
  # shell32 splits the UTF-16 command line into arguments.
  target_link_libraries(platform_libraries INTERFACE shell32)
else()
  # Optimised for size too: the pages of its code that the program touches are
  # most of what it holds beyond curses' screens (-O2 makes them about 130 kB
  # more), and it waits on keys, the terminal and the disk, not on its code.
  # A debug build keeps its own flags.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Os>)
  # Each function and object in a section of its own, that the linker may put
  # what a start touches side by side (cmake/static_libraries.cmake).
  add_compile_options(-ffunction-sections -fdata-sections)
  set(CURSES_NEED_WIDE TRUE)
  set(CURSES_NEED_NCURSES TRUE)
  find_package(Curses REQUIRED)
  find_package(Iconv REQUIRED)
  # The code page 932 tables, made from iconv by a program run on the build
  # machine: the editor itself never opens a conversion.
  add_executable(cp932_table_gen tools/cp932_table_gen.cpp)
  target_include_directories(cp932_table_gen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(cp932_table_gen PRIVATE Iconv::Iconv)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/cp932_tables.cpp
                     COMMAND cp932_table_gen ${PROJECT_BINARY_DIR}/cp932_tables.cpp
                     DEPENDS cp932_table_gen
                     VERBATIM)
  set(TEXT_PLATFORM_SOURCES
    ${PROJECT_BINARY_DIR}/cp932_tables.cpp
    ${POSIX_TEXT_SOURCES}
    text/linux/message_locale.cpp
  )
  set(CONSOLE_PLATFORM_SOURCES
    console/linux/curses_backend.cpp
    console/linux/first_update.cpp
    console/linux/other_program.cpp
    console/linux/terminal.cpp
    console/linux/terminal_probe.cpp
    console/linux/terminal_restore.cpp
    ${POSIX_CONSOLE_SOURCES}
  )
  set(DATA_PLATFORM_SOURCES
    data/linux/backup_file.cpp
    data/linux/file_attributes.cpp
    data/linux/file_calls.cpp
    data/linux/file_lookup.cpp
    data/linux/file_read.cpp
    data/linux/file_write.cpp
    data/linux/kept_file.cpp
    data/linux/new_file.cpp
    ${POSIX_DATA_SOURCES}
    data/linux/user_folders.cpp
  )
  target_include_directories(platform_libraries INTERFACE ${CURSES_INCLUDE_DIRS})
  target_compile_definitions(platform_libraries INTERFACE NCURSES_WIDECHAR=1 _XOPEN_SOURCE_EXTENDED=1)
  target_link_libraries(platform_libraries INTERFACE ${CURSES_LIBRARIES})
endif()
