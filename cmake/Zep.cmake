# Build functions shared by every folder.
#
#   zep_library(name [SHARED|STATIC|INTERFACE] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       a library of the tree; DEPS are linked PUBLIC (their headers appear in this library's
#       headers), PRIVATE_DEPS only inside its sources
#   zep_com_module(name SOURCES ... [DEPS ...] [NEEDS ...])   a COM in-process server (.so)
#   zep_executable(name SOURCES ... [DEPS ...] [NEEDS ...])
#   zep_test(name [GUARDED] SOURCES ... [DEPS ...] [NEEDS ...] [LABELS ...] [ENV ...])
#       a GoogleTest executable + CTest test; GUARDED runs it under the real-time guard
#   zep_bench(name SOURCES ... [DEPS ...] [NEEDS ...])       a Google Benchmark executable
#   zep_fuzz(name SOURCES ... [DEPS ...])                    a libFuzzer target (ZEP_FUZZ=ON)
#   zep_missing_tool_test(name what)                          stand-in for a test whose tool is missing
#   zep_xvfb_test(name target)                                 the test program again on a private X server
#
# NEEDS names targets that must be built first (modules loaded at run time, helper programs).
# Every zep_* name in DEPS and NEEDS must be a target once every folder is read (CMake checks
# names with :: itself): zep_check_targets() at the end of the top-level file stops the
# configure step otherwise. Linking goes by target name, so the order of the folders does not
# decide what a program links.
#
# Include lines name a header's folder from the repository root, so every library states the
# root as its include folder; which library may include which is kept in
# cmake/Dependencies.txt and checked by the include_edges test (tools/checkdeps.py).
#
# Shared libraries are built with hidden symbols. A public header of a shared library opens
# ZEP_PUBLIC_BEGIN(<library>) after its includes and closes ZEP_PUBLIC_END(<library>) at its end
# (platform/win32/Export.h); everything declared between them is exported. The library is
# compiled with ZEP_BUILDING_<library>, which turns its regions on.
# ZEP_DEFAULT_VISIBLE lists the shared libraries whose headers do not carry it yet: they keep
# exporting everything.
# zep_rtscope exports its few names itself: it sits below platform/win32, whose header holds the
# region macros.
set(ZEP_DEFAULT_VISIBLE zep_afxui zep_kadel zep_rtscope CACHE INTERNAL "")
set(ZEP_INCLUDE_ROOT ${CMAKE_SOURCE_DIR} CACHE INTERNAL "")

# Precompiled headers: the test framework and the standard headers that nearly every file
# includes are parsed once for all test programs and once for all libraries (cmake/pch/), each
# group sharing one header. A shared header needs its users' code model, so every test program is
# compiled position-independent as Qt asks of its users. GCC writes a different header in each
# build, which the compiler cache would take for a changed input in every file that reads it: with
# g++ and ccache the headers are off (ZEP_PCH=ON forces them).
if(NOT DEFINED ZEP_PCH)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CCACHE_PROGRAM)
    set(_pch ON)
  else()
    set(_pch OFF)
  endif()
  set(ZEP_PCH ${_pch} CACHE BOOL "Precompiled headers for the tests and libraries")
endif()
if(ZEP_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The same header bytes in every build, so the compiler cache finds the files that read it.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# The two header groups; called once by the top-level file after the test framework is found.
function(zep_pch_groups)
  if(NOT ZEP_PCH)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/cmake/pch)
  add_library(zep_pch_tests OBJECT ${dir}/Empty.cpp)
  target_link_libraries(zep_pch_tests PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(zep_pch_tests PRIVATE -fPIC)
  target_precompile_headers(zep_pch_tests PRIVATE ${dir}/Tests.h)
  set_target_properties(zep_pch_tests PROPERTIES ZEP_NO_FUZZ_COVERAGE ON)
  # The test programs' header is read at their optimisation level.
  if(ZEP_TEST_OPTIMIZE)
    target_compile_options(zep_pch_tests PRIVATE ${ZEP_TEST_OPTIMIZE})
  endif()
  add_library(zep_pch_libraries OBJECT ${dir}/Empty.cpp)
  target_precompile_headers(zep_pch_libraries PRIVATE ${dir}/Libraries.h)
  # The same header at the level of the libraries that never run in the server's cycles.
  if(ZEP_UI_OPTIMIZE)
    add_library(zep_pch_ui OBJECT ${dir}/Empty.cpp)
    target_precompile_headers(zep_pch_ui PRIVATE ${dir}/Libraries.h)
    target_compile_options(zep_pch_ui PRIVATE ${ZEP_UI_OPTIMIZE})
  endif()
  # With the fuzz targets, each library header again without their coverage hooks, for the
  # libraries no fuzz target links (_zep_fuzz_coverage).
  if(ZEP_FUZZ)
    foreach(group libraries ui)
      if(TARGET zep_pch_${group})
        add_library(zep_pch_${group}_plain OBJECT ${dir}/Empty.cpp)
        target_precompile_headers(zep_pch_${group}_plain PRIVATE ${dir}/Libraries.h)
        if(group STREQUAL "ui")
          target_compile_options(zep_pch_ui_plain PRIVATE ${ZEP_UI_OPTIMIZE})
        endif()
        set_target_properties(zep_pch_${group}_plain PROPERTIES ZEP_NO_FUZZ_COVERAGE ON)
      endif()
    endforeach()
  endif()
endfunction()

# Trees that are built to be checked, not used (the sanitizer trees, scripts/sanitized-tree.sh),
# spend most of their compile time in the optimiser and code generator: the test programs' and
# benchmarks' own sources are compiled with ZEP_TEST_OPTIMIZE (-O0 there; the libraries they
# test keep the build type's level), and with ZEP_UNITY the targets compile their sources in
# batches, so the inline functions and templates of shared headers are generated once per batch
# instead of once per file. A source that declares a file-local name another source of its
# target declares too cannot share a batch: cmake/UnityAlone.txt lists those.
set(ZEP_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag of the test programs' and benchmarks' own sources; empty for the build type's")
# The libraries whose code never runs in the audio server's cycles (the window layer, dialogs,
# editors' windows: cmake/UiLibraries.txt) compile at ZEP_UI_OPTIMIZE in such a tree; what the
# real-time tests time keeps the build type's level.
set(ZEP_UI_OPTIMIZE "" CACHE STRING "Optimisation flag of the libraries of cmake/UiLibraries.txt; empty for the build type's")
option(ZEP_UNITY "Compile each target's sources in unity batches" OFF)
set(ZEP_UNITY_BATCH 16 CACHE STRING "Sources per unity batch (ZEP_UNITY)")

function(_zep_test_optimize name)
  if(ZEP_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE ${ZEP_TEST_OPTIMIZE})
  endif()
endfunction()

function(_zep_unity name)
  if(ZEP_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEP_UNITY_BATCH})
  endif()
endfunction()

# The lines of a list file of cmake/ that are not comments; a change to it configures again.
function(_zep_list_file name out)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/${name})
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/${name} lines REGEX "^[^#]")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# The sources of cmake/UnityAlone.txt that stay alone: one line per target, its sources named
# from the repository root. Lines of targets this configuration leaves out are skipped.
function(_zep_unity_alone)
  if(NOT ZEP_UNITY)
    return()
  endif()
  _zep_list_file(UnityAlone.txt lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields target)
    if(NOT TARGET ${target})
      continue()
    endif()
    if(fields STREQUAL "*")
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
      continue()
    endif()
    list(TRANSFORM fields PREPEND ${CMAKE_SOURCE_DIR}/)
    set_source_files_properties(${fields} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The libraries of cmake/UiLibraries.txt at ZEP_UI_OPTIMIZE, reading the libraries' header made
# at that level. Names of targets this configuration leaves out are skipped.
function(_zep_ui_optimize)
  if(NOT ZEP_UI_OPTIMIZE)
    return()
  endif()
  _zep_list_file(UiLibraries.txt names)
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(NOT TARGET ${name})
      continue()
    endif()
    target_compile_options(${name} PRIVATE ${ZEP_UI_OPTIMIZE})
    get_target_property(reuse ${name} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse STREQUAL "zep_pch_libraries")
      set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM zep_pch_ui)
    endif()
  endforeach()
endfunction()

# The libraries' group needs hidden symbols: a library that exports everything makes its own
# header of the same list.
function(_zep_pch name group)
  if(NOT ZEP_PCH)
    return()
  endif()
  if(name IN_LIST ZEP_DEFAULT_VISIBLE)
    target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/Libraries.h)
  else()
    target_precompile_headers(${name} REUSE_FROM zep_pch_${group})
  endif()
endfunction()

# Remembers the tree targets a target names, for zep_check_targets().
function(_zep_note_deps name)
  set_property(GLOBAL APPEND PROPERTY ZEP_NAMED_DEPS "${name}=${ARGN}")
endfunction()

function(_zep_needs name)
  if(ARGN)
    add_dependencies(${name} ${ARGN})
    _zep_note_deps(${name} ${ARGN})
  endif()
endfunction()

function(zep_library name)
  cmake_parse_arguments(PARSE_ARGV 1 A "SHARED;STATIC;INTERFACE" "" "SOURCES;DEPS;PRIVATE_DEPS")
  set_property(GLOBAL APPEND PROPERTY ZEP_LIBRARIES ${name})
  _zep_note_deps(${name} ${A_DEPS} ${A_PRIVATE_DEPS})
  if(A_INTERFACE)
    add_library(${name} INTERFACE ${A_SOURCES})
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${ZEP_INCLUDE_ROOT}>)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  if(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
    if(name IN_LIST ZEP_DEFAULT_VISIBLE)
      set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default)
      target_compile_options(${name} PRIVATE -fvisibility=default)
    endif()
    set_property(TARGET ${name} PROPERTY ZEP_SHARED ON)
    target_compile_definitions(${name} PRIVATE ZEP_BUILDING_${name}=1)
  endif()
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ZEP_INCLUDE_ROOT}>)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
  _zep_pch(${name} libraries)
  # A program takes from a static library only the objects it needs: batches would bring more
  # into it (their static constructors, their references), so static libraries stay file by file.
  if(NOT A_STATIC)
    _zep_unity(${name})
  endif()
endfunction()


function(zep_com_module name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS;NEEDS")
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  # In sanitizer trees the runtime lives in the executable that loads the module.
  if(NOT ZEP_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  _zep_note_deps(${name} ${A_DEPS})
  _zep_needs(${name} ${A_NEEDS})
  _zep_pch(${name} libraries)
  _zep_unity(${name})
  set_property(GLOBAL APPEND PROPERTY ZEP_COM_MODULES ${name})
endfunction()

function(zep_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS;NEEDS")
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  _zep_note_deps(${name} ${A_DEPS})
  _zep_needs(${name} ${A_NEEDS})
  _zep_unity(${name})
endfunction()

# A test's JACK clients find no server of the default name (a user's own) and start none.
set(ZEP_TEST_JACK_ENV "JACK_DEFAULT_SERVER=zep-no-server;JACK_NO_START_SERVER=1")
# A test program started with the real-time guard (testing/rtguard; NEEDS zep_rtguard), and the
# prefix of a test's command that fails it on the guard's faults (testing/rtguarded.sh).
set(ZEP_RTGUARD_ENV "LD_PRELOAD=$<TARGET_FILE:zep_rtguard>")
set(ZEP_RTGUARDED bash ${CMAKE_SOURCE_DIR}/testing/rtguarded.sh $<TARGET_FILE:zep_rtguard>)

# The leak check of an ASan tree: a few outside libraries keep what their start-up code allocates
# in their own data (the OpenMP runtime Qt's hash library brings in, the JACK client library). A
# test program that gets them only through a module it loads and unloads would see those blocks
# lose their owner when the module goes, so in that tree the test programs keep them loaded.
set(ZEP_KEEP_LOADED "")
if(ZEP_SANITIZE MATCHES "address")
  foreach(_lib libgomp.so.1 libjack.so.0)
    string(MAKE_C_IDENTIFIER ${_lib} _var)
    find_library(ZEP_KEEP_${_var} NAMES ${_lib})
    if(ZEP_KEEP_${_var})
      list(APPEND ZEP_KEEP_LOADED ${ZEP_KEEP_${_var}})
    endif()
  endforeach()
endif()

function(zep_test name)
  cmake_parse_arguments(PARSE_ARGV 1 A "REAL_TIME;GUARDED" "SHARDS" "SOURCES;DEPS;NEEDS;LABELS;ENV")
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES ZEP_NO_FUZZ_COVERAGE ON)
  target_link_libraries(${name} PRIVATE ${A_DEPS} zep_testing GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(ZEP_KEEP_LOADED)
    target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed" ${ZEP_KEEP_LOADED} "LINKER:--pop-state")
  endif()
  _zep_note_deps(${name} ${A_DEPS})
  _zep_needs(${name} ${A_NEEDS})
  set(guard "")
  if(A_GUARDED)
    add_dependencies(${name} zep_rtguard)
    set(guard ${ZEP_RTGUARDED})
  endif()
  if(ZEP_PCH)
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  # A REAL_TIME test's own code runs in the audio server's cycles (its capture clients, the
  # process callback it wraps): it keeps the build type's optimisation, so that what is timed is
  # the program's work, and so it cannot share the test programs' header made at theirs.
  if(NOT (A_REAL_TIME AND ZEP_TEST_OPTIMIZE))
    _zep_pch(${name} tests)
    _zep_test_optimize(${name})
  endif()
  _zep_unity(${name})
  # Each test gets a private registry so runs never touch the user's settings or each other, and
  # no JACK server but the ones it starts itself: never the user's own, nor one started for it.
  # Its scratch files (the test framework's TempDir()) go to a folder of its own in the build
  # tree, so that two shards, two build trees or two users on one machine never share a name.
  set(env "QT_QPA_PLATFORM=offscreen;ZEP_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZEP_SOURCE_DIR=${CMAKE_SOURCE_DIR};${ZEP_TEST_JACK_ENV};${A_ENV}")
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${guard} $<TARGET_FILE:${name}> --gtest_brief=1)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp/${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ZEP_REGISTRY_DIR=${CMAKE_BINARY_DIR}/testreg/${name};TEST_TMPDIR=${CMAKE_BINARY_DIR}/testtmp/${name};${env}"
      LABELS "${A_LABELS}")
    return()
  endif()
  # A long program runs as SHARDS tests side by side, each a slice of its cases with its own
  # registry, so that it does not hold the end of a parallel run alone.
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_${i} COMMAND ${guard} $<TARGET_FILE:${name}> --gtest_brief=1)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp/${name}_${i})
    set_tests_properties(${name}_${i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i};ZEP_REGISTRY_DIR=${CMAKE_BINARY_DIR}/testreg/${name}_${i};TEST_TMPDIR=${CMAKE_BINARY_DIR}/testtmp/${name}_${i};${env}"
      LABELS "${A_LABELS}")
    set_property(GLOBAL APPEND PROPERTY ZEP_SHARDS_${name} ${name}_${i})
  endforeach()
endfunction()

function(zep_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "" "SOURCES;DEPS;NEEDS")
  if(NOT ZEP_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES ZEP_NO_FUZZ_COVERAGE ON)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  _zep_note_deps(${name} ${A_DEPS})
  _zep_needs(${name} ${A_NEEDS})
  _zep_test_optimize(${name})
  _zep_unity(${name})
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
  _zep_note_deps(${name} ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZEP_FUZZERS ${name})
endfunction()

# Called once every folder is read: a target named in DEPS or NEEDS that no folder defined
# stops the configure step, and the map of targets for the include-edge check is written.
function(zep_check_targets)
  get_property(entries GLOBAL PROPERTY ZEP_NAMED_DEPS)
  set(missing "")
  foreach(e IN LISTS entries)
    string(FIND "${e}" "=" eq)
    string(SUBSTRING "${e}" 0 ${eq} who)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${e}" ${from} -1 deps)
    foreach(d IN LISTS deps)
      if(d MATCHES "^zep_" AND NOT TARGET ${d})
        list(APPEND missing "${who} needs ${d}")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "Targets named but defined by no folder:\n  ${text}\n"
      "Add the folder that defines them, or drop the name.")
  endif()
  _zep_unity_alone()
  _zep_ui_optimize()
  _zep_fuzz_coverage()
  _zep_write_target_map()
endfunction()

# The libraries no fuzz target links, directly or through others, are built without the fuzz
# coverage hooks: libFuzzer never runs their code. Modules keep them, since a fuzz target may
# load one by its class.
function(_zep_fuzz_coverage)
  if(NOT ZEP_FUZZ)
    return()
  endif()
  get_property(todo GLOBAL PROPERTY ZEP_FUZZERS)
  set(reached "")
  while(todo)
    list(POP_FRONT todo t)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${t} ${property})
      foreach(l IN LISTS links)
        if(TARGET ${l} AND NOT l IN_LIST reached)
          get_target_property(imported ${l} IMPORTED)
          if(NOT imported)
            list(APPEND reached ${l})
            list(APPEND todo ${l})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  get_property(libraries GLOBAL PROPERTY ZEP_LIBRARIES)
  foreach(name IN LISTS libraries)
    get_target_property(type ${name} TYPE)
    if(name IN_LIST reached OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    set_target_properties(${name} PROPERTIES ZEP_NO_FUZZ_COVERAGE ON)
    get_target_property(reuse ${name} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse MATCHES "^zep_pch_(libraries|ui)$")
      set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${reuse}_plain)
    endif()
  endforeach()
endfunction()

# One line per target: name|type|source dir|sources|link libraries|interface link libraries.
function(_zep_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subs)
    _zep_collect_targets(${s} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_zep_write_target_map)
  _zep_collect_targets(${CMAKE_SOURCE_DIR} targets)
  get_property(libraries GLOBAL PROPERTY ZEP_LIBRARIES)
  set(text "")
  set(files "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    if(t IN_LIST libraries)
      set(kind library)
      if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
        string(APPEND files "${t}|$<TARGET_FILE:${t}>\n")
      endif()
      get_target_property(shared ${t} ZEP_SHARED)
      if(shared AND NOT t IN_LIST ZEP_DEFAULT_VISIBLE)
        set(kind hidden-library)
      endif()
    else()
      set(kind other)
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(v sources links ilinks)
      if(NOT ${v})
        set(${v} "")
      endif()
    endforeach()
    list(JOIN sources "," sources)
    list(JOIN links "," links)
    list(JOIN ilinks "," ilinks)
    string(APPEND text "${t}|${kind}|${dir}|${sources}|${links}|${ilinks}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/zep_targets.txt "${text}")
  # The built file of each library, for the link check (tools/checklinks.py).
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/zep_library_files.txt CONTENT "${files}")
endfunction()

# Registers a stand-in for a test that cannot be built because `what` is missing: it fails
# under CI=true and is skipped elsewhere (testing/missing-tool.sh).
function(zep_missing_tool_test name what)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/testing/missing-tool.sh "${what}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# A test's own X server: ${ZEP_XVFB} WIDTHxHEIGHTxDEPTH command... (testing/xvfb.sh). Each
# server picks a free display itself, so such tests may run side by side.
set(ZEP_XVFB bash ${CMAKE_SOURCE_DIR}/testing/xvfb.sh CACHE INTERNAL "")

# CTest slots. A test program keeps a core busy from start to end; a window run, a script driving
# ZepMain on its X server, spends most of its time waiting for the program to answer and for
# what it shows. Each test but a window run takes two slots, and scripts/sanitize.sh gives CTest
# twice as many slots as it has jobs: as many test programs run side by side as before, and two
# window runs where one program would. Every add_test of the tree comes through here.
function(add_test)
  # Each argument passed on as it came, a semicolon inside it (a shell command's) included.
  set(args "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 0 ${last})
    string(APPEND args " [==[${ARGV${i}}]==]")
  endforeach()
  cmake_language(EVAL CODE "_add_test(${args})")
  if(NOT ARGV0 STREQUAL "NAME")
    return()
  endif()
  if(NOT "${ARGV}" MATCHES "xvfb\\.sh;.*\\.py(;|$)")
    set_tests_properties(${ARGV1} PROPERTIES PROCESSORS 2)
  endif()
  # No test meets a JACK server it did not start, however its own ENVIRONMENT is set: the server
  # of the default name is a user's, with a user's synthesizer on it. Kept apart from ENVIRONMENT,
  # which a test's own set_tests_properties replaces.
  string(REPLACE "=" "=set:" jack "${ZEP_TEST_JACK_ENV}")
  set_property(TEST ${ARGV1} PROPERTY ENVIRONMENT_MODIFICATION "${jack}")
endfunction()

# Runs the test program `target` again as test `name` on a private X server, its screenshots in
# build/screenshots/xvfb; without the package xvfb a missing-tool stand-in.
function(zep_xvfb_test name target)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    zep_missing_tool_test(${name} "xvfb-run (package xvfb)")
    return()
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots/xvfb)
  add_test(NAME ${name} COMMAND ${ZEP_XVFB} 1280x1024x24
           $<TARGET_FILE:${target}> --gtest_brief=1)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp/${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZEP_SHOT_DIR=${CMAKE_BINARY_DIR}/screenshots/xvfb;ZEP_REGISTRY_DIR=${CMAKE_BINARY_DIR}/testreg/${name};TEST_TMPDIR=${CMAKE_BINARY_DIR}/testtmp/${name};${ZEP_TEST_JACK_ENV}"
    TIMEOUT 120)
endfunction()

# A long test started first in a parallel run: about `seconds` under the sanitizers. CTest runs
# tests in falling order of cost and knows none in a fresh tree, where a long test late in the
# list would otherwise keep one core busy after the others ran out of work.
function(zep_test_cost name seconds)
  get_property(shards GLOBAL PROPERTY ZEP_SHARDS_${name})
  if(TEST ${name})
    set_tests_properties(${name} PROPERTIES COST ${seconds})
  elseif(shards)
    list(LENGTH shards count)
    math(EXPR each "${seconds} / ${count}")
    set_tests_properties(${shards} PROPERTIES COST ${each})
  endif()
endfunction()
