# The tests of the web page: the key table under node, and the page itself in
# headless Chromium through selenium, from file://.
find_program(NODE node REQUIRED)
add_test(NAME web.keys COMMAND ${NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/keys_test.js)
add_test(NAME web.page_messages COMMAND ${NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/page_messages_test.js)
set_tests_properties(web.page_messages PROPERTIES ENVIRONMENT "PAGE_MESSAGES=${PAGE_MESSAGES_JS}")

# The page against the Linux build (ZERARIRI_LINUX_BINARY, cmake/web_page.cmake),
# where that was built; the comparison says that it is skipped where not.
include(${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_tests.cmake)
add_e2e_cases(test_web ${ZERARIRI_WEB_PYTHON}
              "ZERARIRI_PAGE=${PROJECT_BINARY_DIR}/zerariri.html;ZERARIRI_LINUX=${ZERARIRI_LINUX_BUILD}")
add_e2e_cases(test_web_pointer ${ZERARIRI_WEB_PYTHON} "ZERARIRI_PAGE=${PROJECT_BINARY_DIR}/zerariri.html")

# The page must not grow past its limits, raw and gzipped.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME size_limit.page COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/size_limit_test.py
         ${PROJECT_BINARY_DIR}/zerariri.html)

# The shared unit tests, under node. A run that stops part way (as a test that
# captures standard output can, under node, even with status 0) never prints
# GoogleTest's closing summary, which the runner requires.
set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
add_executable(unit_tests
  ${SHARED_UNIT_TESTS}
  render_row_test.cpp
  terminal_keys_test.cpp
  web/save_fault_seam.cpp
)
target_link_libraries(unit_tests PRIVATE zerariri_editor zerariri_scripted GTest::gtest)
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(unit_tests PRIVATE ZERARIRI_BINARY="")
target_link_options(unit_tests PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
                    --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/node_page.js)
add_test(NAME web.unit_tests
         COMMAND ${CMAKE_COMMAND} -DNODE=${NODE} -DTESTS=$<TARGET_FILE:unit_tests>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/web/run_unit_tests.cmake)
