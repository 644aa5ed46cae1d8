# zerariri.html: one page holding the program (its wasm inside its script) and
# the page's own script and style, which opens from disk as well as from a server.
set_source_files_properties(editor/main.cpp PROPERTIES COMPILE_DEFINITIONS main=zerariri_main)
target_sources(zerariri PRIVATE web/entry.cpp)
set_target_properties(zerariri PROPERTIES SUFFIX .js)
# Each session is an instance of its own (createZerariri), so that opening a
# file starts the editor afresh on it, as /l FILE does. Without debugging
# information, which would make the page more than ten times larger.
target_link_options(zerariri PRIVATE
  -O2 -g0 -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createZerariri -sEXIT_RUNTIME=1
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_web_tables_changed,_web_tables_image,_web_image_buffer,_web_take_tables_image)
set(web_parts web/page.html web/page.css web/keys.js web/page.js)
list(TRANSFORM web_parts PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE web_part_paths)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/zerariri.html
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/web -DPROGRAM=$<TARGET_FILE:zerariri>
                           -DOUTPUT=${PROJECT_BINARY_DIR}/zerariri.html -P ${PROJECT_SOURCE_DIR}/web/inline.cmake
                   DEPENDS zerariri ${web_part_paths} ${PROJECT_SOURCE_DIR}/web/inline.cmake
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
