# The libraries linked into the program rather than loaded with it. Resolving a
# shared library's symbols is most of what each start costs the dynamic loader:
# first the C++ runtime's, then, once that is linked in, curses'. Linked in, a
# library no longer gets its fixes from the system's updates: the program must
# be built again for them.

# Only the parts of the C++ runtime that the program uses come along, about
# 110 kB once unused sections are dropped. Sanitizers bring a runtime of their
# own and want the shared one; MinGW links everything in anyway.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT (WIN32 OR ZERARIRI_SANITIZE OR ZERARIRI_FUZZ))
  set(static_runtime_default ON)
else()
  set(static_runtime_default OFF)
endif()
option(ZERARIRI_STATIC_RUNTIME "Link the C++ runtime into the program" ${static_runtime_default})
if(ZERARIRI_STATIC_RUNTIME)
  target_link_options(zerariri PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
endif()

# Curses adds about 270 kB, where its static library is installed. Coming
# on the link line after every layer, it resolves every curses symbol, and the
# shared libraries that the layers name for the tests are left out as unneeded.
if(NOT WIN32)
  find_library(CURSES_STATIC_LIBRARY NAMES libncursesw.a)
  find_library(TINFO_STATIC_LIBRARY NAMES libtinfo.a)  # inside the curses library on some systems
endif()
if(CURSES_STATIC_LIBRARY)
  set(static_curses_default ON)
else()
  set(static_curses_default OFF)
endif()
option(ZERARIRI_STATIC_CURSES "Link curses into the program" ${static_curses_default})
if(ZERARIRI_STATIC_CURSES)
  target_link_libraries(zerariri PRIVATE zerariri_editor zerariri_data zerariri_console zerariri_text
                        ${CURSES_STATIC_LIBRARY})
  if(TINFO_STATIC_LIBRARY)
    target_link_libraries(zerariri PRIVATE ${TINFO_STATIC_LIBRARY})
  endif()
  target_link_options(zerariri PRIVATE -Wl,--as-needed)
endif()
