# Build functions shared by every folder.
#
#   zep_library(name [SHARED|STATIC] SOURCES ... [DEPS ...])   a library of the tree
#   zep_com_module(name SOURCES ... [DEPS ...])                 a COM in-process server (.so)
#   zep_executable(name SOURCES ... [DEPS ...])
#   zep_test(name SOURCES ... [DEPS ...] [LABELS ...] [ENV ...]) a GoogleTest executable + CTest test
#   zep_bench(name SOURCES ... [DEPS ...])                      a Google Benchmark executable
#   zep_fuzz(name SOURCES ... [DEPS ...])                       a libFuzzer target (ZEP_FUZZ=ON)
#   zep_missing_tool_test(name what)                           stand-in for a test whose tool is missing

function(zep_library name)
  cmake_parse_arguments(PARSE_ARGV 1 A "SHARED;STATIC;INTERFACE" "" "SOURCES;DEPS")
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  elseif(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default)
    target_compile_options(${name} PRIVATE -fvisibility=default)
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

function(zep_com_module name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS")
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # In sanitizer trees the runtime lives in the executable that loads the module.
  if(NOT ZEP_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZEP_COM_MODULES ${name})
endfunction()

function(zep_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS")
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

function(zep_test name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS;LABELS;ENV")
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # Each test gets a private registry so runs never touch the user's settings or each other.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ZEP_REGISTRY_DIR=${CMAKE_BINARY_DIR}/testreg/${name};QT_QPA_PLATFORM=offscreen;ZEP_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZEP_SOURCE_DIR=${CMAKE_SOURCE_DIR};${A_ENV}"
    LABELS "${A_LABELS}")
endfunction()

function(zep_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS")
  if(NOT ZEP_BENCH OR ZEP_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZEP_BENCHES ${name})
endfunction()

function(zep_fuzz name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS")
  if(NOT ZEP_FUZZ)
    return()
  endif()
  # The tree is already built with the sanitizers and coverage hooks; the target adds libFuzzer's main.
  add_executable(${name} ${A_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZEP_FUZZERS ${name})
endfunction()

# Registers a stand-in for a test that cannot be built because `what` is missing: it fails
# under CI=true and is skipped elsewhere (testing/missing-tool.sh).
function(zep_missing_tool_test name what)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/testing/missing-tool.sh "${what}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
