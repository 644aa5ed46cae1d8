# zerariri.html: one page holding the program (its script, and its code gzipped
# beside it, web/pack_code.py) and the page's own script and style, which opens
# from disk as well as from a server.
set_source_files_properties(editor/main.cpp PROPERTIES COMPILE_DEFINITIONS main=zerariri_main)
target_sources(zerariri PRIVATE web/entry.cpp)
set_target_properties(zerariri PROPERTIES SUFFIX .js)
# Each session is an instance of its own (createZerariri), so that opening a
# file starts the editor afresh on it, as /l FILE does. Without debugging
# information, which would make the page more than ten times larger, and
# built for size, with the smaller of the runtime's allocators: the page is
# what a player downloads.
target_link_options(zerariri PRIVATE
  -Oz -g0 -sMALLOC=emmalloc -sMODULARIZE=1 -sEXPORT_NAME=createZerariri -sEXIT_RUNTIME=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_web_tables_changed,_web_tables_image,_web_image_buffer,_web_take_tables_image)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(packed_code ${PROJECT_BINARY_DIR}/zerariri.wasm.gz.b64)
add_custom_command(OUTPUT ${packed_code}
                   COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/pack_code.py
                           ${PROJECT_BINARY_DIR}/zerariri.wasm ${packed_code}
                   DEPENDS zerariri ${PROJECT_SOURCE_DIR}/web/pack_code.py
                   VERBATIM)
set(web_parts web/page.html web/page.css web/keys.js web/page.js)
list(TRANSFORM web_parts PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE web_part_paths)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zerariri.html
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DPROGRAM=$<TARGET_FILE:zerariri>
                           -DCODE=${packed_code} -DMESSAGES=${PAGE_MESSAGES_JS} -DOUTPUT=${PROJECT_BINARY_DIR}/zerariri.html
                           -P ${PROJECT_SOURCE_DIR}/web/inline.cmake
                   DEPENDS zerariri ${packed_code} ${web_part_paths} ${PAGE_MESSAGES_JS} ${PROJECT_SOURCE_DIR}/web/inline.cmake
                   VERBATIM)
add_custom_target(zerariri_page ALL DEPENDS ${PROJECT_BINARY_DIR}/zerariri.html)
# The release file: the page alone, which needs nothing beside it.
install(FILES ${PROJECT_BINARY_DIR}/zerariri.html DESTINATION .)

# Debian's python, which has python3-selenium, where another python comes
# first on PATH: for the page's tests and its benchmark.
set(ZERARIRI_WEB_PYTHON /usr/bin/python3 CACHE FILEPATH "The python that runs the page's tests with selenium")
# By default the Linux build of the README's commands, beside this one.
set(ZERARIRI_LINUX_BINARY "" CACHE FILEPATH "The Linux build's zerariri, which must write the same files")
set(ZERARIRI_LINUX_BUILD ${ZERARIRI_LINUX_BINARY})
if(NOT ZERARIRI_LINUX_BUILD)
  set(ZERARIRI_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build/zerariri)
endif()
# Not a test: `cmake --build build-web --target bench` prints the page's figures
# beside the Linux build's first frame.
add_custom_target(bench
  COMMAND ${ZERARIRI_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/bench/web.py ${PROJECT_BINARY_DIR}/zerariri.html ${ZERARIRI_LINUX_BUILD}
  DEPENDS zerariri_page
  USES_TERMINAL
  VERBATIM)
