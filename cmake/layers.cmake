# The layers, lowest first, and what each builds on: text at the bottom; the
# console (the screen and the keys) and the data (the tables and their files)
# each on the text alone, so that the data never draws; the editor on both.
# Each is a static library of its folder, its platform part included, that
# links with the layers it builds on and nothing else. A layer's sources see
# the headers of their own layer and of those it builds on only (its include
# root holds links to those folders alone, never the source tree), so that an
# include pointing up or aside finds no file; and each layer but the top is
# linked, every object of it, into a program with what it builds on only, so
# that a call pointing up or aside is an undefined reference. The build fails
# on either.
set(LAYERS text console data editor)
set(LAYER_text_BUILDS_ON)
set(LAYER_console_BUILDS_ON text)
set(LAYER_data_BUILDS_ON text)
set(LAYER_editor_BUILDS_ON console data)

# layers_under(name out): the layers that name builds on, directly or not.
function(layers_under name out)
  set(under)
  foreach(layer IN LISTS LAYER_${name}_BUILDS_ON)
    layers_under(${layer} deeper)
    list(APPEND under ${layer} ${deeper})
  endforeach()
  list(REMOVE_DUPLICATES under)
  set(${out} ${under} PARENT_SCOPE)
endfunction()

# add_layer(name source...): the library zerariri_<name>.
function(add_layer name)
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  layers_under(${name} under)
  foreach(layer IN LISTS LAYERS)
    if(layer STREQUAL name OR layer IN_LIST under)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
    else()
      file(REMOVE ${root}/${layer})  # the link alone, left by a build of other layers
    endif()
  endforeach()
  add_library(zerariri_${name} STATIC ${ARGN})
  target_include_directories(zerariri_${name} PUBLIC ${root})
  # The platform's libraries (curses on Linux, for one) are the layers' own:
  # what links with them gets them on its link line, not their headers or settings.
  target_link_libraries(zerariri_${name} PRIVATE platform_libraries)
  foreach(layer IN LISTS LAYER_${name}_BUILDS_ON)
    target_link_libraries(zerariri_${name} PUBLIC zerariri_${layer})
  endforeach()
  list(GET LAYERS -1 top)
  # The web build links with the same libraries as Linux's, which check them.
  if(NOT name STREQUAL top AND NOT EMSCRIPTEN)
    add_layer_link_check(zerariri_${name}_link_check zerariri_${name})
  endif()
endfunction()

# add_layer_link_check(target library [object...]): a program of every object
# of library (and of the objects given) with what library links with and no more.
function(add_layer_link_check target library)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/cmake/link_check_main.cpp ${ARGN})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
