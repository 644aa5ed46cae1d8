# The message catalogue: the table of every text in every language, made from
# gettext's files in po/ (the template and one .po file for each language) by
# a program built for and run on the build machine, as the code page 932
# tables are; the same on every system, so that no build needs gettext.
# MESSAGE_SOURCES lists what the text layer compiles of it, MESSAGE_INCLUDE_DIR
# holds text/message_names.h, and PAGE_MESSAGES_JS is the page's texts.
file(GLOB MESSAGE_PO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
list(SORT MESSAGE_PO_FILES)
set(MESSAGE_TEMPLATE ${PROJECT_SOURCE_DIR}/po/zerariri.pot)
set(MESSAGE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
set(PAGE_MESSAGES_JS ${MESSAGE_INCLUDE_DIR}/page_messages.js)
set(message_outputs ${MESSAGE_INCLUDE_DIR}/text/message_names.h ${MESSAGE_INCLUDE_DIR}/message_table.cpp ${PAGE_MESSAGES_JS})
file(MAKE_DIRECTORY ${MESSAGE_INCLUDE_DIR}/text)
set(message_gen_source ${PROJECT_SOURCE_DIR}/tools/message_table_gen.cpp)
if(CMAKE_CROSSCOMPILING)
  find_program(HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(message_gen ${PROJECT_BINARY_DIR}/message_table_gen_host)
  add_custom_command(OUTPUT ${message_gen}
                     COMMAND ${HOST_CXX} -std=c++20 -O1 ${message_gen_source} -o ${message_gen}
                     DEPENDS ${message_gen_source}
                     VERBATIM)
else()
  add_executable(message_table_gen ${message_gen_source})
  set(message_gen message_table_gen)
endif()
add_custom_command(OUTPUT ${message_outputs}
                   COMMAND ${message_gen} ${MESSAGE_INCLUDE_DIR} ${MESSAGE_TEMPLATE} ${MESSAGE_PO_FILES}
                   DEPENDS ${message_gen} ${MESSAGE_TEMPLATE} ${MESSAGE_PO_FILES}
                   VERBATIM)
set(MESSAGE_SOURCES text/messages.cpp ${MESSAGE_INCLUDE_DIR}/message_table.cpp ${MESSAGE_INCLUDE_DIR}/text/message_names.h)
