# What `cmake --install` puts under the prefix on Linux, and the release files
# that `cmake --build build --target package` makes of it: the Debian package
# zerariri_VERSION_ARCH.deb, and zerariri-VERSION-linux-ARCH.tar.gz, one
# folder with the program, the manual page and the README for any other
# system with the same C library or a newer one.
include(GNUInstallDirs)

# The authors, as the project's history names them, for the package's
# copyright file, its changelog and its Maintainer field.
set(PACKAGE_AUTHORS "Seed 3f5a44bb maintainers")
set(PACKAGE_MAINTAINER "${PACKAGE_AUTHORS} <maintainers@users.noreply.c-seed-3f5a44bb.example>")

# The manual page and the changelog compressed as Debian keeps them (gzip -9n:
# no name or time inside, so that the same text gives the same bytes); the
# bash completion made from the program's own table of forms.
find_program(GZIP gzip REQUIRED)
configure_file(packaging/changelog.in changelog @ONLY)
configure_file(packaging/copyright.in copyright @ONLY)
foreach(text zerariri.1 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${text}.gz
                     COMMAND ${GZIP} -9nf -k ${PROJECT_BINARY_DIR}/${text}
                     DEPENDS ${PROJECT_BINARY_DIR}/${text}
                     VERBATIM)
endforeach()
add_executable(completion_gen tools/completion_gen.cpp)
target_link_libraries(completion_gen PRIVATE zerariri_editor)
set(COMPLETION_FILE ${PROJECT_BINARY_DIR}/zerariri.bash-completion)
add_custom_command(OUTPUT ${COMPLETION_FILE}
                   COMMAND completion_gen ${PROJECT_SOURCE_DIR}/packaging/zerariri.bash-completion.in ${COMPLETION_FILE}
                   DEPENDS completion_gen ${PROJECT_SOURCE_DIR}/packaging/zerariri.bash-completion.in
                   VERBATIM)
# Made with the program, so that whatever builds it can install it.
add_custom_target(installed_files DEPENDS ${PROJECT_BINARY_DIR}/zerariri.1.gz ${PROJECT_BINARY_DIR}/changelog.gz
                                          ${COMPLETION_FILE})
add_dependencies(zerariri installed_files)

# The program's links to the C library bound and made read-only before it
# runs, as Debian's own programs are: a handful of symbols, bound at the start.
target_link_options(zerariri PRIVATE -Wl,-z,relro,-z,now)

# The program as the build made it has its debug data; installed, it has none
# (824 kB instead of 8 MB), nor the compiler's notes.
set(strip_code "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/@DIR@$<TARGET_FILE_NAME:zerariri>\"
                                COMMAND_ERROR_IS_FATAL ANY)")
string(REPLACE "@DIR@" "${CMAKE_INSTALL_BINDIR}/" installed_strip "${strip_code}")
install(CODE "${installed_strip}")
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/zerariri)
install(FILES ${PROJECT_BINARY_DIR}/zerariri.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md HACKING.md ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/copyright DESTINATION ${docdir})
# "Open with" in a file manager: the program in a terminal, for the scenario's MIME type.
install(FILES packaging/zerariri.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/zerariri.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${COMPLETION_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zerariri)

# The tarball's folder, installed only by its own component: the program at
# its top beside the page and the README.
install(PROGRAMS $<TARGET_FILE:zerariri> DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
string(REPLACE "@DIR@" "" tarball_strip "${strip_code}")
install(CODE "${tarball_strip}" COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES README.md ${PROJECT_BINARY_DIR}/zerariri.1 DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME zerariri)
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scenario editor for the strategy game vudaz")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zerariri edits rida.ini, the scenario file of vudaz: its sixteen provinces,
each with its daimyo, as one table in the terminal, with the keyboard. It
saves without losing the old file, and exports the scenario as CSV for a
spreadsheet or for git, imports it back, checks it, merges two mods cell by
cell and draws the provinces' links as a graph.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_TARBALL_NAME zerariri-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_generator.cmake)
# Depends, from the libraries the program needs, by dpkg-shlibdeps: where it
# is missing, so is the Debian package.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps is not installed (Debian: dpkg-dev): the package target makes the tarball alone")
  set(CPACK_GENERATOR TGZ)
endif()
include(CPack)
