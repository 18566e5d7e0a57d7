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

# Each function and datum in a section of its own, so that a program linking our
# libraries' objects (bv_program_objects) leaves out whatever it never uses.
add_compile_options(-ffunction-sections -fdata-sections)

# The programs are linked with LLD where there is one: it lays out the functions a start-up
# runs side by side (a program's start-up order file), so that start-up maps a few
# pages of code instead of most of them. Without it the programs link as usual.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" BV_HAVE_LLD)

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

# True in <out> when <item> (an entry of a target's LINK_LIBRARIES) is one of our shared
# libraries: built from src/.
function(bv_is_ours out item)
  set(ours FALSE)
  if(TARGET ${item} AND NOT item MATCHES "::")
    get_target_property(type ${item} TYPE)
    get_target_property(dir ${item} SOURCE_DIR)
    if(type STREQUAL "SHARED_LIBRARY" AND dir MATCHES "^${PROJECT_SOURCE_DIR}/src(/|$)")
      set(ours TRUE)
    endif()
  endif()
  set(${out} ${ours} PARENT_SCOPE)
endfunction()

# bv_link_items(<out> <target>)
# What <target> links (its LINK_LIBRARIES, a private one's $<LINK_ONLY:> taken off).
function(bv_link_items out target)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# bv_link_closure(<out> <targets>...)
# Our shared libraries among <targets> and all they link, each once.
function(bv_link_closure out)
  set(ours)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending item)
    bv_is_ours(mine ${item})
    if(mine AND NOT item IN_LIST ours)
      list(APPEND ours ${item})
      bv_link_items(links ${item})
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${ours} PARENT_SCOPE)
endfunction()

# bv_program_objects(<target> LIBRARIES <ours>... [HELD_BY <ours>...])
# Builds into <target> the objects of our libraries among LIBRARIES and all they link, in
# place of linking those libraries, with the other libraries they link (Qt's, the
# system's). A program then loads no library of ours: one copy of each class and shared
# instance, and no symbol look-ups or pages of sixteen libraries at start. For a library
# that such a program loads late, HELD_BY names what the program holds: those objects
# stay out, and the library binds to the program's at load (bv_static_program's MODULES).
function(bv_program_objects target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;HELD_BY" ${ARGN})
  bv_require_targets(${target} ${ARG_LIBRARIES} ${ARG_HELD_BY})
  bv_link_closure(ours ${ARG_LIBRARIES})
  if(ARG_HELD_BY)
    bv_link_closure(held ${ARG_HELD_BY})
    list(REMOVE_ITEM ours ${held})
  endif()
  set(others)
  foreach(lib IN LISTS ours)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    bv_link_items(links ${lib})
    foreach(item IN LISTS links)
      bv_is_ours(mine ${item})
      if(NOT mine AND NOT item IN_LIST others)
        list(APPEND others ${item})
      endif()
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE ${others})
endfunction()

# bv_static_program(<target> LIBRARIES <ours>... [MODULES <targets>...] [ORDER <file>])
# A program holding the objects of our libraries (bv_program_objects), what it never uses
# left out. MODULES are the libraries it loads late, built with HELD_BY: the program
# exports to them what they use of it, and what both hold of the headers' inline code, so
# that they bind to its one copy. ORDER lists the functions its start-up runs (one
# symbol a line), laid out together when linked with LLD.
function(bv_static_program target)
  cmake_parse_arguments(ARG "" "ORDER" "LIBRARIES;MODULES" ${ARGN})
  bv_program_objects(${target} LIBRARIES ${ARG_LIBRARIES})
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(ARG_MODULES)
    bv_require_targets(${target} ${ARG_MODULES})
    set(list "${CMAKE_CURRENT_BINARY_DIR}/${target}.dynamic-list")
    set(files)
    foreach(module IN LISTS ARG_MODULES)
      list(APPEND files $<TARGET_FILE:${module}>)
    endforeach()
    add_custom_command(OUTPUT "${list}"
      COMMAND ${CMAKE_COMMAND} "-DNM=${CMAKE_NM}" "-DOUTPUT=${list}" -P "${PROJECT_SOURCE_DIR}/cmake/DynamicList.cmake" ${files}
      DEPENDS ${ARG_MODULES} ${files} "${PROJECT_SOURCE_DIR}/cmake/DynamicList.cmake"
      COMMENT "${target}: the symbols its late-loaded libraries bind to"
      VERBATIM)
    add_custom_target(${target}_dynamic_list DEPENDS "${list}")
    add_dependencies(${target} ${target}_dynamic_list)
    target_link_options(${target} PRIVATE "-Wl,--dynamic-list=${list}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list}")
  endif()
  if(BV_HAVE_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
    if(ARG_ORDER)
      target_link_options(${target} PRIVATE "-Wl,--symbol-ordering-file=${ARG_ORDER}" -Wl,--no-warn-symbol-ordering)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ARG_ORDER}")
    endif()
  endif()
endfunction()
