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
# What the static libraries define is the program's own: none of it is offered
# to other libraries, so that unused code is dropped with the rest (lld would
# otherwise export, and keep, every curses function that the shared curses
# libraries left on the link line name: 600 of them, 0.1 MB with their tables).
if(ZERARIRI_STATIC_RUNTIME OR ZERARIRI_STATIC_CURSES)
  target_link_options(zerariri PRIVATE -Wl,--exclude-libs,ALL)
endif()

# The kernel maps a program's pages 64 kB at a time around each one touched,
# so the code and data of a start spread over the whole program keep all of
# it resident. lld links them side by side, in the order a start touches them
# (cmake/startup_order.txt, written by bench/startup_order.py): about 0.2 MB
# fewer resident pages at the first frame, and fewer faults on the way. Each
# function and object goes into a section of its own for it (see platform.cmake).
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT (ZERARIRI_SANITIZE OR ZERARIRI_FUZZ))
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZERARIRI_LLD_FOUND)
endif()
option(ZERARIRI_STARTUP_ORDER "Link what a start touches side by side (needs lld)" ${ZERARIRI_LLD_FOUND})
if(ZERARIRI_STARTUP_ORDER)
  set(startup_order ${PROJECT_SOURCE_DIR}/cmake/startup_order.txt)
  # A name the program no longer has is passed over: the list is only a layout.
  target_link_options(zerariri PRIVATE -fuse-ld=lld LINKER:--symbol-ordering-file=${startup_order}
                      LINKER:--no-warn-symbol-ordering)
  set_property(TARGET zerariri APPEND PROPERTY LINK_DEPENDS ${startup_order})
endif()
