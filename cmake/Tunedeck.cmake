# Shared helpers for the suite's folders.

find_package(PkgConfig REQUIRED)

# tdp_library(<name> SOURCES ... [DEPS ...])
# One static library per folder; headers are included from the repository root
# ("runtime/base/picture.h").
function(tdp_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# tdp_test(<name> SOURCES ... [DEPS ...])
# One test program per folder of tests; each runs as one ctest test with the
# offscreen Qt platform and a private config directory.
function(tdp_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TDP_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      ${TDP_SANITIZE_TEST_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
