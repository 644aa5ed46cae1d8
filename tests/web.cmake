# The tests of the web page: the key table under node, and the page itself in
# headless Chromium through selenium, from file://.
find_program(NODE node REQUIRED)
add_test(NAME web.keys COMMAND ${NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/keys_test.js)

# Debian's python, which has python3-selenium, where another python comes
# first on PATH.
set(ZERARIRI_WEB_PYTHON /usr/bin/python3 CACHE FILEPATH "The python that runs the page's tests with selenium")
# By default the Linux build of the README's commands; the comparison says
# that it is skipped where that was not built.
set(ZERARIRI_LINUX_BINARY "" CACHE FILEPATH "The Linux build's zerariri, which must write the same files")
set(linux_binary ${ZERARIRI_LINUX_BINARY})
if(NOT linux_binary)
  set(linux_binary ${PROJECT_SOURCE_DIR}/build/zerariri)
endif()
add_test(NAME e2e.test_web COMMAND ${ZERARIRI_WEB_PYTHON} -m unittest -v test_web
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
set_tests_properties(e2e.test_web PROPERTIES
                     ENVIRONMENT "ZERARIRI_PAGE=${PROJECT_BINARY_DIR}/zerariri.html;ZERARIRI_LINUX=${linux_binary}"
                     LABELS e2e TIMEOUT 300)
