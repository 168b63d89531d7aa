# Shared helpers for the suite's folders.
#
# Faces. Headers are included from the repository root ("runtime/base/picture.h"), yet no
# target sees the whole tree: each library has a face, a folder under build/faces/ laid out
# like the repository that links to its public headers, and a target reaches only the faces
# of the libraries it links (directly or through them). A library links only libraries below
# it (README, "Layout": runtime, core, engines, subsystems, TDPI's shell, programs), so an
# include that runs up the layers, reaches into a library that is not linked, or names
# another library's internal header does not compile.

find_package(PkgConfig REQUIRED)

set(TDP_FACES ${PROJECT_BINARY_DIR}/faces)

# Makes the face folder `face` afresh, with a link for each of the headers (paths relative to
# the current source folder) under its path from the repository root.
function(tdp_face face)
  file(REMOVE_RECURSE ${face})
  file(MAKE_DIRECTORY ${face})
  foreach(header ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no header ${header}")
    endif()
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    get_filename_component(dir ${face}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${face}/${path} SYMBOLIC)
  endforeach()
endfunction()

# A face that shows a whole folder (the tests' and benchmarks' own helpers).
function(tdp_folder_face face folder)
  file(REMOVE_RECURSE ${face})
  file(MAKE_DIRECTORY ${face})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${face}/${folder} SYMBOLIC)
endfunction()

# Refuses a parent-relative include ("../x.h"): it reaches a header by the file tree and so
# gets past the faces.
function(tdp_refuse_relative_includes)
  foreach(file ${ARGN})
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
    if(hits)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${file}: a parent-relative include (${hits}); "
                          "include the header from the repository root through its library's face")
    endif()
  endforeach()
endfunction()

# tdp_library(<name> SOURCES ... [HEADERS ...] [INTERNAL ...] [DEPS ...])
# One static library per folder. Its public headers are HEADERS, by default every header of
# the folder; the INTERNAL ones are the library's own: its sources reach them, no other
# target does. DEPS are the libraries below it that it uses.
function(tdp_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;INTERNAL;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_HEADERS)
    file(GLOB ARG_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.h)
  endif()
  if(ARG_INTERNAL)
    list(REMOVE_ITEM ARG_HEADERS ${ARG_INTERNAL})
  endif()
  tdp_refuse_relative_includes(${ARG_SOURCES} ${ARG_HEADERS} ${ARG_INTERNAL})
  tdp_face(${TDP_FACES}/${name} ${ARG_HEADERS})
  tdp_face(${TDP_FACES}/${name}.internal ${ARG_INTERNAL})
  target_include_directories(${name}
    PUBLIC ${TDP_FACES}/${name}
    PRIVATE ${TDP_FACES}/${name}.internal)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TDP_LIBRARIES ${name})
endfunction()

# Stops the configuration when a library reaches itself through the libraries it links: the
# layers stand only while every link runs downward.
function(tdp_check_no_circles)
  get_property(libraries GLOBAL PROPERTY TDP_LIBRARIES)
  foreach(start ${libraries})
    set(seen "")
    get_target_property(queue ${start} LINK_LIBRARIES)
    while(queue)
      list(POP_FRONT queue next)
      if(NOT next IN_LIST libraries OR next IN_LIST seen)
        continue()
      endif()
      if(next STREQUAL start)
        message(FATAL_ERROR "${start} reaches itself through the libraries it links")
      endif()
      list(APPEND seen ${next})
      get_target_property(more ${next} LINK_LIBRARIES)
      if(more)
        list(APPEND queue ${more})
      endif()
    endwhile()
  endforeach()
endfunction()

# tdp_test(<name> SOURCES ... [DEPS ...] [INTERNALS ...])
# One test program per folder of tests; each runs as one ctest test with the
# offscreen Qt platform and a private config directory. It reaches the faces of DEPS and the
# tests' own helpers ("tests/support/sql.h"); a test of a library's internals names the
# library under INTERNALS and reaches its internal headers too.
tdp_folder_face(${TDP_FACES}/tests tests)
function(tdp_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INTERNALS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tdp_refuse_relative_includes(${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${TDP_FACES}/tests)
  foreach(library ${ARG_INTERNALS})
    target_include_directories(${name} PRIVATE ${TDP_FACES}/${library}.internal)
  endforeach()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # Settings files (window positions among them) go to a folder of this test program's own,
  # never the user's, so test programs running side by side do not read each other's.
  set(env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TDP_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name} ${TDP_SANITIZE_TEST_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
