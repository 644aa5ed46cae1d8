# The layers, lowest first: each a static library of its folder, its platform
# part included, that links with the layer below it and nothing above. A
# layer's sources see the headers of their own layer and those below only (its
# include root holds links to those folders alone, never the source tree), so
# that an include pointing up finds no file; and each layer but the top is
# linked, every object of it, into a program with the layers below only, so
# that a call pointing up is an undefined reference. The build fails on either.
set(LAYERS text console data editor)

# add_layer(name source...): the library zerariri_<name>.
function(add_layer name)
  list(FIND LAYERS ${name} index)
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(layer IN LISTS LAYERS)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
    if(layer STREQUAL name)
      break()
    endif()
  endforeach()
  add_library(zerariri_${name} STATIC ${ARGN})
  target_include_directories(zerariri_${name} PUBLIC ${root})
  # The platform's libraries (curses on Linux, for one) are the layers' own:
  # what links with them gets them on its link line, not their headers or settings.
  target_link_libraries(zerariri_${name} PRIVATE platform_libraries)
  if(index GREATER 0)
    math(EXPR below "${index} - 1")
    list(GET LAYERS ${below} lower)
    target_link_libraries(zerariri_${name} PUBLIC zerariri_${lower})
  endif()
  list(LENGTH LAYERS count)
  math(EXPR top "${count} - 1")
  # The web build links with the same libraries as Linux's, which check them.
  if(index LESS top AND NOT EMSCRIPTEN)
    add_layer_link_check(zerariri_${name}_link_check zerariri_${name})
  endif()
endfunction()

# add_layer_link_check(target library [object...]): a program of every object
# of library (and of the objects given) with what library links with and no more.
function(add_layer_link_check target library)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/cmake/link_check_main.cpp ${ARGN})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
