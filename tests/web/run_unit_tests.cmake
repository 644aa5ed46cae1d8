# Runs the unit tests under node and passes only where GoogleTest's closing
# summary says every test that ran passed or was skipped: a run that stops
# silently part way fails here whatever its status.
#     cmake -DNODE=node -DTESTS=unit_tests.js -P run_unit_tests.cmake
# Node 20 runs this emscripten's output only without its own fetch.
execute_process(COMMAND ${NODE} --version OUTPUT_VARIABLE version)
set(flags)
if(version MATCHES "^v(1[89]|[2-9][0-9])\\.")
  list(APPEND flags --no-experimental-fetch)
endif()
execute_process(COMMAND ${NODE} ${flags} ${TESTS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the unit tests ended with status ${status}")
endif()
if(NOT out MATCHES "\\[==========\\] ([0-9]+) tests? from [0-9]+ test suites? ran")
  message(FATAL_ERROR "the unit tests stopped before their summary")
endif()
set(ran ${CMAKE_MATCH_1})
# A test skipped says why (a case that cannot happen on the page); the rest pass.
set(skipped 0)
if(out MATCHES "\\[  SKIPPED \\] ([0-9]+) tests?,")
  set(skipped ${CMAKE_MATCH_1})
endif()
math(EXPR passing "${ran} - ${skipped}")
if(NOT out MATCHES "\\[  PASSED  \\] ${passing} tests?\\." OR out MATCHES "\\[  FAILED  \\]")
  message(FATAL_ERROR "not every one of the ${ran} unit tests that ran passed (${skipped} skipped)")
endif()
