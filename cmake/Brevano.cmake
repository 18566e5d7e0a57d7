# Helpers shared by every target of the project.

set(BV_WARNINGS -Wall -Wextra -Werror)

# bv_library(<name> [LINKS <targets>...])
# A shared library made of every source under src/<name>; headers are included
# as "<name>/<folder>/<Header>.h" from src/.
function(bv_library name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_SOURCE_DIR}/src/${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT sources MATCHES "\\.cpp")
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# bv_test(<deliverable> [LINKS <targets>...] [DEPENDS <targets>...] [STANDINS <names>...])
# One GoogleTest executable from tests/<deliverable>/*.cpp. Each stand-in named (hosted,
# clikra, ...) is built first and its path compiled in as BV_<NAME>_STANDIN.
function(bv_test name)
  cmake_parse_arguments(ARG "" "" "LINKS;DEPENDS;STANDINS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp
                                              ${CMAKE_SOURCE_DIR}/tests/${name}/*.h)
  if(NOT sources)
    return()
  endif()
  foreach(lib IN LISTS ARG_LINKS)
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(test_${name} PRIVATE BVTestSupport ${ARG_LINKS})
  if(ARG_DEPENDS)
    add_dependencies(test_${name} ${ARG_DEPENDS})
  endif()
  foreach(standin IN LISTS ARG_STANDINS)
    if(TARGET standin_${standin})
      string(TOUPPER ${standin} upper)
      add_dependencies(test_${name} standin_${standin})
      target_compile_definitions(test_${name} PRIVATE
        BV_${upper}_STANDIN="$<TARGET_FILE:standin_${standin}>")
    endif()
  endforeach()
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()

# bv_bench(<deliverable> [LINKS <targets>...])
# One Google Benchmark program from bench/<deliverable>/*.cpp; built, not run by CI.
function(bv_bench name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  foreach(lib IN LISTS ARG_LINKS)
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(bench_${name} ${sources})
  target_compile_options(bench_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE BVBenchSupport ${ARG_LINKS})
endfunction()

# bv_standin(<name> [LINKS <targets>...])
# A stand-in program from standins/<name>/; links BVPlatform and Qt only.
function(bv_standin name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/standins/${name}/*.cpp
                                              ${CMAKE_SOURCE_DIR}/standins/${name}/*.h)
  add_executable(standin_${name} ${sources})
  target_compile_options(standin_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(standin_${name} PRIVATE BVPlatform ${ARG_LINKS})
endfunction()
