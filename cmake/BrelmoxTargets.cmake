# Shared target conventions: warnings as errors in our own code, precompiled
# Qt headers, unity batches, one static library a source folder, one test
# executable a folder.

set(CMAKE_AUTOMOC ON)

# Debug information stays in .dwo files beside the objects: a link reads and
# copies only their skeletons, so links are quick and executables small. lld,
# where installed, links several times faster than the default linker.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld BRELMOX_HAVE_LLD)
if(BRELMOX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Sources compile in batches: each batch parses the Qt and standard headers
# once instead of once a file, so a batch of eight takes about the time of two
# or three sources alone. Batches stay small, so that touching one file
# recompiles only a few others and the cores stay busy.
option(BRELMOX_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(BRELMOX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one unity batch")

function(brelmox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# gcc takes every source of a batch for a header and so warns of classes with
# members of file-local types, which only a header's class would share.
function(brelmox_batches target)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${BRELMOX_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${BRELMOX_UNITY_BATCH_SIZE})
  if(BRELMOX_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# brelmox_library(<folder> SOURCES ... [PUBLIC_LIBS ...])
# Creates the static library brelmox_<folder> with src/ as include root, so
# code includes "platform/errors.h", "foundation/xml/xml_item.h" and so on.
function(brelmox_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  set(target brelmox_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  target_precompile_headers(${target} PRIVATE
    <QString> <QStringList> <QVariant> <QByteArray> <QList> <QHash> <QObject>
    <memory> <vector> <functional>)
  brelmox_warnings(${target})
  brelmox_batches(${target})
endfunction()

# brelmox_unbatched(<target> <source> ...)
# Compiles the sources alone, out of the unity batches of <target>: file-local
# names or aliases of theirs clash with those of another source of a batch.
function(brelmox_unbatched target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Seconds a test may run before ctest stops it, so that no test blocks a run;
# tests that start many programs of their own get the longer limit.
set(BRELMOX_TEST_TIMEOUT 300 CACHE STRING "Time limit of each test in seconds")
set(BRELMOX_LONG_TEST_TIMEOUT 900 CACHE STRING "Time limit of each long test in seconds")

# brelmox_test(<folder> [SOURCES ...] [LIBS ...] [OFFICE_TESTS <gtest filter>]
#              [LONG_TESTS <gtest filter>] [SHARED_SUITES <suite> ...])
# One GoogleTest executable a folder, discovered by ctest with the folder as
# prefix, so `ctest -R '^foundation\.'` runs one subsystem's tests. Subfolders
# add their sources with target_sources(test_<folder> PRIVATE ...). The tests
# that OFFICE_TESTS selects start an office: they share a resource lock, since
# offices starting at the same moment now and then fail their first start.
# The tests that LONG_TESTS selects run under the long time limit. Each suite
# of SHARED_SUITES is one ctest test, so a fixture it builds once serves all.
function(brelmox_test name)
  cmake_parse_arguments(ARG "" "OFFICE_TESTS;LONG_TESTS" "SOURCES;LIBS;SHARED_SUITES" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} brelmox_test_main)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <QString> <QByteArray> <QList>)
  brelmox_warnings(${target})
  brelmox_batches(${target})
  set(discovery TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  set(apart "")
  if(ARG_OFFICE_TESTS)
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "${ARG_OFFICE_TESTS}"
      PROPERTIES TIMEOUT ${BRELMOX_TEST_TIMEOUT} RESOURCE_LOCK office)
    list(APPEND apart "${ARG_OFFICE_TESTS}")
  endif()
  if(ARG_LONG_TESTS)
    gtest_discover_tests(${target} ${discovery} TEST_FILTER "${ARG_LONG_TESTS}"
      PROPERTIES TIMEOUT ${BRELMOX_LONG_TEST_TIMEOUT})
    list(APPEND apart "${ARG_LONG_TESTS}")
  endif()
  # Suites whose tests share one costly fixture run whole in one process.
  foreach(suite IN LISTS ARG_SHARED_SUITES)
    add_test(NAME ${name}.${suite} COMMAND ${target} --gtest_filter=${suite}.*)
    set_tests_properties(${name}.${suite} PROPERTIES TIMEOUT ${BRELMOX_TEST_TIMEOUT})
    list(APPEND apart "${suite}.*")
  endforeach()
  set(rest_filter "")
  if(apart)
    list(JOIN apart ":" joined)
    set(rest_filter TEST_FILTER "-${joined}")
  endif()
  gtest_discover_tests(${target} ${discovery} ${rest_filter} PROPERTIES TIMEOUT ${BRELMOX_TEST_TIMEOUT})
endfunction()

# brelmox_bench(<name> SOURCES ... LIBS ...)
function(brelmox_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/bench/end_on_term_start.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} brelmox_foundation benchmark::benchmark)
  brelmox_warnings(${name})
  brelmox_batches(${name})
endfunction()
