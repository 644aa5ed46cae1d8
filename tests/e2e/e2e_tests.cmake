# add_e2e_cases(module python environment): each test case of tests/e2e/module.py
# as a test of its own, e2e.module.Class.test_name, run by python with the
# environment given (a list of NAME=value), so that a case that hangs costs its
# own deadline and the cases run in parallel under ctest -j. The names are listed
# in e2e_tests_of_${module}; a module whose cases cannot be read from its
# source is one test, e2e.module.
set(E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
function(add_e2e_cases module python environment)
  set(source ${E2E_DIR}/${module}.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND ${python} ${E2E_DIR}/list_cases.py ${source}
                  OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE listed)
  string(REPLACE "\n" ";" cases "${cases}")
  if(NOT listed EQUAL 0 OR NOT cases)
    set(cases "")
  endif()
  set(names "")
  foreach(case IN LISTS cases ITEMS "")
    if(case STREQUAL "" AND cases)
      continue()
    endif()
    if(case STREQUAL "")
      set(name e2e.${module})
      set(target ${module})
    else()
      set(name e2e.${module}.${case})
      set(target ${module}.${case})
    endif()
    add_test(NAME ${name} COMMAND ${python} -m unittest -v ${target} WORKING_DIRECTORY ${E2E_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS e2e TIMEOUT 300)
    list(APPEND names ${name})
  endforeach()
  set(e2e_tests_of_${module} ${names} PARENT_SCOPE)
endfunction()
