# Helpers shared by every target of the project. Paths are taken from this project's own
# folders, so the project also builds when another one adds it with add_subdirectory().

option(BV_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)
set(BV_SANITIZE "" CACHE STRING
    "Sanitizers to build every target with, e.g. address,undefined (empty: none)")

set(BV_WARNINGS -Wall -Wextra)
if(BV_WERROR)
  list(APPEND BV_WARNINGS -Werror)
endif()

if(BV_SANITIZE)
  # Every target, stand-ins included, so that memory handed across libraries is tracked.
  # An undefined-behaviour report ends the process, so a test cannot pass over one.
  add_compile_options(-fsanitize=${BV_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${BV_SANITIZE})
  if(BV_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  # GCC's flow analysis loses track under the instrumentation and warns falsely about
  # std::variant members (OLJsonValue); the plain build still checks this warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND BV_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

# Fails the configure when a target that something names is not defined: a library or
# test must never be dropped silently because a dependency went missing.
function(bv_require_targets what)
  foreach(lib IN LISTS ARGN)
    if(NOT lib MATCHES "::" AND NOT lib MATCHES "^-" AND NOT TARGET ${lib})
      message(FATAL_ERROR "${what} needs the target ${lib}, which is not defined")
    endif()
  endforeach()
endfunction()

# bv_library(<name> [LINKS <targets>...] [EXCLUDE <regex>])
# A shared library made of every source under src/<name> (those matching EXCLUDE left out,
# for a second library in the same folder); headers are included as
# "<name>/<folder>/<Header>.h" from src/.
function(bv_library name)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "LINKS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${PROJECT_SOURCE_DIR}/src/${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c ${ARG_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources MATCHES "\\.cpp")
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  bv_require_targets(${name} ${ARG_LINKS})
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# bv_test(<deliverable> [LINKS <targets>...] [DEPENDS <targets>...] [STANDINS <names>...]
#         [LABELS <label>] [LOCK <resource>])
# One GoogleTest executable from tests/<deliverable>/*.cpp. Each stand-in named (hosted,
# clikra, ...) is built first and its path compiled in as BV_<NAME>_STANDIN. A label goes on
# every test of the executable (ctest -L / -LE select by it); a lock names a resource that
# no two of its tests (nor tests of another executable with the same lock) use at once.
function(bv_test name)
  cmake_parse_arguments(ARG "" "LOCK" "LINKS;DEPENDS;STANDINS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp
                                              ${PROJECT_SOURCE_DIR}/tests/${name}/*.h)
  if(NOT sources)
    return()
  endif()
  bv_require_targets("test_${name}" ${ARG_LINKS} ${ARG_DEPENDS})
  list(TRANSFORM ARG_STANDINS PREPEND standin_ OUTPUT_VARIABLE standin_targets)
  bv_require_targets("test_${name}" ${standin_targets})
  add_executable(test_${name} ${sources})
  target_compile_options(test_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(test_${name} PRIVATE BVTestSupport ${ARG_LINKS})
  # Every source sees the same printers of Qt's types (a failure prints text).
  target_compile_options(test_${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/Printers.h)
  # Pictures a test writes for a person to look at (windows/<Class>[-<state>].png, charts).
  target_compile_definitions(test_${name} PRIVATE BV_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/tests/output")
  if(ARG_DEPENDS)
    add_dependencies(test_${name} ${ARG_DEPENDS})
  endif()
  foreach(standin IN LISTS ARG_STANDINS)
    string(TOUPPER ${standin} upper)
    add_dependencies(test_${name} standin_${standin})
    target_compile_definitions(test_${name} PRIVATE
      BV_${upper}_STANDIN="$<TARGET_FILE:standin_${standin}>")
  endforeach()
  set(properties TIMEOUT 120)
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()

# bv_bench(<deliverable> [LINKS <targets>...] [STANDINS <names>...])
# One Google Benchmark program from bench/<deliverable>/*.cpp; built, not run by CI. Stand-ins
# are built first and their paths compiled in as BV_<NAME>_STANDIN, as for the tests.
function(bv_bench name)
  cmake_parse_arguments(ARG "" "" "LINKS;STANDINS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  bv_require_targets("bench_${name}" ${ARG_LINKS})
  list(TRANSFORM ARG_STANDINS PREPEND standin_ OUTPUT_VARIABLE standin_targets)
  bv_require_targets("bench_${name}" ${standin_targets})
  add_executable(bench_${name} ${sources})
  target_compile_options(bench_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE BVBenchSupport ${ARG_LINKS})
  foreach(standin IN LISTS ARG_STANDINS)
    string(TOUPPER ${standin} upper)
    add_dependencies(bench_${name} standin_${standin})
    target_compile_definitions(bench_${name} PRIVATE
      BV_${upper}_STANDIN="$<TARGET_FILE:standin_${standin}>")
  endforeach()
endfunction()

# bv_standin(<name> [LINKS <targets>...] [EXCLUDE <regex>])
# A stand-in program from standins/<name>/ (sources matching EXCLUDE left out, for a second
# program in the same folder); links BVPlatform and Qt only.
function(bv_standin name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/standins/${name}/*.cpp
                                              ${PROJECT_SOURCE_DIR}/standins/${name}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  bv_require_targets("standin_${name}" ${ARG_LINKS})
  add_executable(standin_${name} ${sources})
  target_compile_options(standin_${name} PRIVATE ${BV_WARNINGS})
  target_link_libraries(standin_${name} PRIVATE BVPlatform ${ARG_LINKS})
  target_include_directories(standin_${name} PRIVATE ${PROJECT_SOURCE_DIR}/standins)
endfunction()
