# The Windows release: a zip of one folder with zerariri.exe, a starter that
# runs it with /l, the README and the manual page as text, made by `cpack` in
# the build folder or by the target release_zip. The page is rendered by mandoc where the build machine
# has it (with col taking out its overstrikes); elsewhere the folder holds
# the page's source instead.
configure_file(man/zerariri.1.in zerariri.1 @ONLY)
find_program(MANDOC mandoc)
find_program(COL col)
if(MANDOC AND COL)
  set(MANUAL_FILE ${PROJECT_BINARY_DIR}/zerariri.txt)
  add_custom_command(OUTPUT ${MANUAL_FILE}
                     COMMAND sh -c "\"$1\" -Tutf8 \"$2\" | \"$3\" -bx > \"$4\"" sh ${MANDOC} ${PROJECT_BINARY_DIR}/zerariri.1
                             ${COL} ${MANUAL_FILE}
                     DEPENDS ${PROJECT_SOURCE_DIR}/man/zerariri.1.in
                     VERBATIM)
else()
  message(STATUS "mandoc or col is not installed: the release zip holds the manual page's source")
  set(MANUAL_FILE ${PROJECT_BINARY_DIR}/zerariri.1)
endif()
add_custom_target(manual_text ALL DEPENDS ${MANUAL_FILE})
# A player who starts programs by double-clicking them cannot pass /l: this
# starter, named so that a Japanese player finds it, runs the zerariri.exe
# beside it on the rida.ini beside it, in its own folder, and keeps the window
# open where the load failed, so that its message can be read. Both are named
# by their full paths, which the exe takes however long they are, and the
# prompt that called the starter gets its own folder back. Where cmd cannot
# tell the starter's own folder (a path too long for it), it runs nothing:
# the exe and the file would be looked for in the caller's folder. Its text
# is ASCII, the same bytes in every console code page, with the CRLF line
# ends that cmd expects.
set(STARTER_NAME "rida.iniを読み込んで起動.bat")
file(WRITE ${PROJECT_BINARY_DIR}/${STARTER_NAME}
     "@echo off\r\n"
     "rem Starts zerariri.exe with /l on the rida.ini in this folder.\r\n"
     "setlocal\r\n"
     "if \"%~dp0\"==\"\" (\r\n"
     "    echo The path of this folder is too long for cmd: move the folder to a shorter one.\r\n"
     "    pause\r\n"
     "    exit /b 1\r\n"
     ")\r\n"
     "pushd \"%~dp0\"\r\n"
     "\"%~dp0zerariri.exe\" /l \"%~dp0rida.ini\"\r\n"
     "if errorlevel 1 pause\r\n"
     "popd\r\n")

# The exe without its debug data, which is kept beside it in the build folder
# (zerariri.exe.debug, found by the debugger through the exe's debug link), so
# that a crash report from a user's exe can still be read; the exe then also
# holds no paths of the build machine.
add_custom_command(TARGET zerariri POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:zerariri> $<TARGET_FILE:zerariri>.debug
                   COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:zerariri>.debug
                           $<TARGET_FILE:zerariri>
                   VERBATIM)
install(FILES README.md ${MANUAL_FILE} ${PROJECT_BINARY_DIR}/${STARTER_NAME} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zerariri)
set(CPACK_PACKAGE_FILE_NAME zerariri-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
# In a UTF-8 locale: the archive library names the starter only there.
add_custom_target(release_zip
                  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
                          ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
                  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                  DEPENDS zerariri manual_text
                  VERBATIM)
