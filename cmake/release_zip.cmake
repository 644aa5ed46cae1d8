# The Windows release: a zip of one folder with zerariri.exe, the README and
# the manual page as text, made by `cpack` in the build folder or by the
# target release_zip. The page is rendered by mandoc where the build machine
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

# The exe without its debug data, which is kept beside it in the build folder
# (zerariri.exe.debug, found by the debugger through the exe's debug link), so
# that a crash report from a user's exe can still be read; the exe then also
# holds no paths of the build machine.
add_custom_command(TARGET zerariri POST_BUILD
                   COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:zerariri> $<TARGET_FILE:zerariri>.debug
                   COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:zerariri>.debug
                           $<TARGET_FILE:zerariri>
                   VERBATIM)
install(FILES README.md ${MANUAL_FILE} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zerariri)
set(CPACK_PACKAGE_FILE_NAME zerariri-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
add_custom_target(release_zip
                  COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
                  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                  DEPENDS zerariri manual_text
                  VERBATIM)
