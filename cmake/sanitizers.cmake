# Sanitized builds. ZERARIRI_SANITIZE builds everything, tests included, with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the program.
# ZERARIRI_FUZZ does the same with libFuzzer's coverage, and adds the fuzz
# targets and their tests (label fuzz); it needs clang.
option(ZERARIRI_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZERARIRI_FUZZ "Build the libFuzzer targets and the tests that run them (clang only)" OFF)

if(ZERARIRI_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZERARIRI_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(ZERARIRI_SANITIZE OR ZERARIRI_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # g++ 12 warns of values "maybe uninitialized" inside the standard library's
  # own code (std::regex) once the sanitizers instrument it: not a fault of ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(ZERARIRI_FUZZ)
  # Coverage in every object, so that the fuzzers see into the code they drive:
  # the edges, without tracing each comparison, which made every execution
  # several times slower. Comparisons of strings still guide the fuzzers, through
  # libFuzzer's own memcmp and strcmp.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
endif()
