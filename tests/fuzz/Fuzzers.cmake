# Included by tests/CMakeLists.txt when R08_FUZZERS is on: builds the harnesses
# of this folder with clang in <build>/fuzz and runs each for a bounded time as
# a test (ASan and UBSan abort on the first fault; a broken invariant aborts too).
include(ExternalProject)
find_program(R08_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(R08_FUZZ_SECONDS 8 CACHE STRING "Seconds each fuzzer runs in the tests")

set(fuzz_launcher)
if(CCACHE_PROGRAM)
  set(fuzz_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
ExternalProject_Add(r08_fuzzers
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${R08_CLANGXX} -DCMAKE_BUILD_TYPE=Release ${fuzz_launcher}
             -DCMAKE_PREFIX_PATH=${CMAKE_PREFIX_PATH}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

# The archive reader runs under a memory limit well below the default: an input
# of at most 256 KiB may cost only a bounded multiple of that.
set(r08_fuzz_limits_archive -rss_limit_mb=768 -malloc_limit_mb=256 -max_len=262144)
foreach(fuzzer settings date_text dialect legend_items replace_text stored_hash num_edit archive)
  add_test(NAME Fuzz.${fuzzer}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run ${CMAKE_BINARY_DIR}/fuzz/${fuzzer}_fuzzer
                   ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${fuzzer} ${CMAKE_BINARY_DIR}/fuzz/work/${fuzzer}
                   ${R08_FUZZ_SECONDS} ${r08_fuzz_limits_${fuzzer}})
  set_tests_properties(Fuzz.${fuzzer} PROPERTIES TIMEOUT 120)
endforeach()
