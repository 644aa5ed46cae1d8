# Makes the release zip into WORK, unpacks it into an empty folder there and
# runs the program in it under wine.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
# In a UTF-8 locale, where the archive library can name the starter.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status})")
endif()
set(folder zerariri-${VERSION}-windows-x64)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 "${CMAKE_COMMAND}" -E tar xf "${WORK}/${folder}.zip"
                WORKING_DIRECTORY "${WORK}/unpacked"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${folder}.zip cannot be unpacked (${status})")
endif()
file(GLOB_RECURSE files RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT files)
set(starter "rida.iniを読み込んで起動.bat")
set(expected ${folder}/README.md ${folder}/zerariri.exe ${folder}/${MANUAL} ${folder}/${starter})
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds\n  ${files}\nnot\n  ${expected}")
endif()
# The exe is stripped: no debug sections, no path of the build machine; its
# debug data stays in the build folder.
file(STRINGS "${WORK}/unpacked/${folder}/zerariri.exe" texts)
foreach(text IN LISTS texts)
  foreach(unwanted .debug_ "${SOURCE}" "${BUILD}")
    string(FIND "${text}" "${unwanted}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "zerariri.exe in the zip holds \"${unwanted}\": ${text}")
    endif()
  endforeach()
endforeach()
if(NOT EXISTS "${BUILD}/zerariri.exe.debug")
  message(FATAL_ERROR "no zerariri.exe.debug beside the build's zerariri.exe")
endif()
file(READ "${WORK}/unpacked/${folder}/${MANUAL}" manual)
string(ASCII 8 backspace)
if(NOT manual MATCHES "zerariri --export" OR manual MATCHES "${backspace}")
  message(FATAL_ERROR "${MANUAL} is no readable manual page")
endif()

# A new wine prefix, as on a machine that never ran the program; wine says
# that it made it on standard error, before what the program writes there.
set(prefix "${WORK}/prefix")
function(run_unpacked expected_status expected_out expected_err)
  execute_process(COMMAND env "WINEPREFIX=${prefix}" "${WINE_RUN}" zerariri.exe ${ARGN}
                  WORKING_DIRECTORY "${WORK}/unpacked/${folder}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err INPUT_FILE /dev/null)
  string(REPLACE "\r" "" out "${out}")  # as execute_process may leave it or not
  string(FIND "${err}" "${expected_err}" at)
  if(NOT status EQUAL expected_status OR NOT out STREQUAL expected_out OR at EQUAL -1)
    message(FATAL_ERROR "zerariri.exe ${ARGN} in the unpacked folder: status ${status}, out [${out}], err [${err}]")
  endif()
endfunction()
run_unpacked(0 "zerariri ${VERSION}\n" "" --version)
run_unpacked(2 "" "rida.ini: no such file" --check)

# The starter is ASCII with CRLF line ends, whatever the console's code page.
file(READ "${WORK}/unpacked/${folder}/${starter}" starter_hex HEX)
string(REGEX MATCHALL ".." starter_bytes "${starter_hex}")
set(previous "")
foreach(byte IN LISTS starter_bytes)
  if(byte MATCHES "^[89a-f]")
    message(FATAL_ERROR "${starter} holds a byte that is not ASCII: 0x${byte}")
  endif()
  if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
    message(FATAL_ERROR "${starter} has a line that does not end with CRLF")
  endif()
  set(previous ${byte})
endforeach()

# run_starter(folder caller): the starter in folder, called from a prompt in
# caller, which shows its own folder after it; out and err as it left them.
function(run_starter folder caller)
  string(REPLACE "/" "\\" windows_folder "Z:${folder}")
  execute_process(COMMAND env "WINEPREFIX=${prefix}" "${WINE_RUN}" cmd /c "call ${windows_folder}\\${starter} & cd"
                  WORKING_DIRECTORY "${caller}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err INPUT_FILE /dev/null)
  string(REPLACE "\r" "" out "${out}")
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Started from another folder, it runs the program with /l on the rida.ini
# beside it, here one too short, whose message it leaves to be read, and the
# calling prompt is in its own folder again afterwards.
file(WRITE "${WORK}/unpacked/${folder}/rida.ini" "short")
run_starter("${WORK}/unpacked/${folder}" "${WORK}/unpacked")
string(REPLACE "/" "\\" caller "Z:${WORK}/unpacked")
# What cd printed last, after the starter's pause (which leaves no line break
# where it reads no key).
string(STRIP "${out}" out)
string(LENGTH "${out}" out_length)
string(LENGTH "${caller}" caller_length)
string(FIND "${out}" "${caller}" at REVERSE)
math(EXPR caller_end "${at} + ${caller_length}")
if(NOT err MATCHES "rida\\.ini: 5 bytes, fewer than 1856" OR at EQUAL -1 OR NOT caller_end EQUAL out_length)
  message(FATAL_ERROR "${starter} from another folder: out [${out}], err [${err}]")
endif()

# From a folder whose path is longer than 260 characters, it loads the file
# there (the exe takes such paths); where wine's cmd cannot even tell the
# starter's own folder, the starter must say so and run nothing, rather than
# the program or the rida.ini of the caller's folder.
set(long "${WORK}/long")
foreach(part a b c)
  string(REPEAT ${part} 100 name)
  string(APPEND long "/${name}")
endforeach()
file(MAKE_DIRECTORY "${long}")
file(COPY "${WORK}/unpacked/${folder}/zerariri.exe" "${WORK}/unpacked/${folder}/${starter}" DESTINATION "${long}")
file(WRITE "${long}/rida.ini" "short")
file(WRITE "${WORK}/unpacked/rida.ini" "the caller's")
run_starter("${long}" "${WORK}/unpacked")
if(err MATCHES "rida\\.ini: 5 bytes, fewer than 1856")
  message(STATUS "${starter} loaded the rida.ini of a folder of a path longer than 260 characters")
elseif(out MATCHES "too long for cmd" AND NOT err MATCHES "rida\\.ini")
  message(STATUS "wine's cmd cannot run the starter from a path longer than 260 characters at all (it cannot "
                 "tell its own folder): the load from there is skipped; the starter said so and ran nothing")
else()
  message(FATAL_ERROR "${starter} from a folder of a path longer than 260 characters: out [${out}], err [${err}]")
endif()
execute_process(COMMAND env "WINEPREFIX=${prefix}" wineserver -k)
file(REMOVE_RECURSE "${WORK}")
