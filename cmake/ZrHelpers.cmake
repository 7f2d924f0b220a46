# Shared CMake helpers: warnings, sub-folder discovery, tests, fuzz targets and benchmarks.

# Warnings as errors on our own code.
function(zr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Adds every immediate sub-folder of the current source folder that has a CMakeLists.txt.
macro(zr_add_subdirs)
  file(GLOB _zr_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _zr_children)
  foreach(_zr_child ${_zr_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_zr_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zr_child}/CMakeLists.txt)
      add_subdirectory(${_zr_child})
    endif()
  endforeach()
endmacro()

# Precompiled headers are made with clang only (the sanitizer builds): g++ 12 loses the system-header mark of what
# comes from a precompiled header, and its false array-bounds warnings from inside the standard library, silent
# otherwise, then stop the build; its precompiled headers are also large and slow to load, for little gain.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZR_PCH ON)
else()
  set(ZR_PCH OFF)
endif()

# Standard headers most library sources parse (nine tenths of a game source's preprocessed lines): each library of a
# few sources or more compiles them once into its own precompiled header; the editors' widget libraries add the Qt
# widgets they use.
set(ZR_LIBRARY_PCH_HEADERS
    <algorithm> <array> <atomic> <cerrno> <climits> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <filesystem> <functional> <list> <map> <memory> <mutex> <optional> <set> <string>
    <thread> <utility> <vector>)
set(ZR_QT_LIBRARY_PCH_HEADERS
    ${ZR_LIBRARY_PCH_HEADERS} <QApplication> <QComboBox> <QDialog> <QDialogButtonBox> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QLabel> <QLineEdit> <QListWidget> <QPushButton> <QString> <QVBoxLayout> <QWidget>)

# Sources that include X11's headers stay out of a target's single unit: its macros (None, Status, Bool) would break
# the sources after them.
function(_zr_unity_exclusions)
  if(NOT ZR_UNITY)
    return()
  endif()
  foreach(src ${ARGN})
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${path} x11 REGEX "#include <X11/" LIMIT_COUNT 1)
    if(x11)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# A library made of every .cpp below the given folders (relative to the current source folder).
function(zr_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PUBLIC_INCLUDES" ${ARGN})
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    # Nothing written yet: a header-only placeholder keeps dependants building.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  _zr_unity_exclusions(${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${ARG_PUBLIC_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zr_warnings(${name})
  list(LENGTH srcs count)
  if(count GREATER_EQUAL 3 AND ZR_PCH)
    if(_zr_qt_library)
      target_precompile_headers(${name} PRIVATE ${ZR_QT_LIBRARY_PCH_HEADERS})
    else()
      target_precompile_headers(${name} PRIVATE ${ZR_LIBRARY_PCH_HEADERS})
    endif()
  endif()
  # Fuzz targets see inside the libraries they reach; windows and tests are left uninstrumented (the
  # instrumentation nearly doubles their compile time and no fuzz target links them).
  if(ZR_FUZZ AND NOT _zr_qt_library)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# A library of Qt widgets (the editors' ui/ folders): zr_library with moc run on its headers.
function(zr_qt_library name)
  set(_zr_qt_library TRUE)
  zr_library(${name} ${ARGN})
  get_target_property(type ${name} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# Collects the libraries `target` links, directly or through other targets, into the variable `out`.
function(_zr_link_closure target out)
  set(seen ${${out}})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      set(libs)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND libs ${direct})
        endif()
      endif()
      get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND libs ${iface})
      endif()
      list(APPEND queue ${libs})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a library built from a model/ folder below `dir` links Qt or a ui library.
function(zr_check_models_without_qt dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zr_check_models_without_qt(${sub})
  endforeach()
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    set(is_model FALSE)
    foreach(src ${srcs})
      if(src MATCHES "/model/")
        set(is_model TRUE)
      endif()
    endforeach()
    if(is_model)
      set(closure)
      _zr_link_closure(${t} closure)
      foreach(lib ${closure})
        if(lib MATCHES "^Qt[0-9]*::" OR lib MATCHES "^editor_ui$" OR lib MATCHES "_ui$")
          message(FATAL_ERROR "${t} is built from a model/ folder but links ${lib}: models link no Qt.")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# Headers nearly every test program parses, compiled once into a precompiled header that all test programs of the
# same compile flags share; the Qt window tests add the widgets they drive (not QtTest, whose macros name each test's
# own folder).
set(ZR_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <deque> <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream> <string> <utility> <vector>)
set(ZR_TEST_QT_PCH_HEADERS
    ${ZR_TEST_PCH_HEADERS} <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QListWidget> <QMenu>
    <QMenuBar> <QMessageBox> <QPlainTextEdit> <QPushButton> <QString> <QTimer> <QWidget>)

# The fuzz targets' share: the standard headers they and the code they reach parse most.
set(ZR_FUZZ_PCH_HEADERS
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map>
    <memory> <mutex> <set> <string> <utility> <vector>)

# Gives test or fuzz program `name` (`kind` test or fuzz) the shared precompiled header of its kind. Programs whose
# libraries bring other definitions than our own ZR_ ones and the Qt test library's (which name each program's
# folder) get a header of their own: a precompiled header is only valid under the definitions it was made with.
# Linking Qt also makes the code position-independent, which must match too.
function(_zr_shared_pch name kind)
  if(NOT ZR_PCH)
    return()
  endif()
  set(closure)
  _zr_link_closure(${name} closure)
  set(qt FALSE)
  set(defs)
  foreach(item ${closure})
    if(item MATCHES "^Qt[0-9]*::")
      set(qt TRUE)
    endif()
    if(TARGET ${item})
      get_target_property(d ${item} INTERFACE_COMPILE_DEFINITIONS)
      foreach(def ${d})
        if(NOT def MATCHES "^(ZR_|QT_TESTLIB_LIB|QT_TESTCASE_|GTEST_)" AND NOT def MATCHES "^d-NOTFOUND$")
          list(APPEND defs ${def})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES defs)
  list(SORT defs)
  list(JOIN defs "," key)
  string(SHA1 key "${kind}:${qt}:${key}")
  get_property(keys GLOBAL PROPERTY ZR_SHARED_PCH_KEYS)
  list(FIND keys "${key}" index)
  if(index EQUAL -1)
    list(LENGTH keys index)
    set(owner zr_pch_${index})
    set(stub ${CMAKE_BINARY_DIR}/zr_pch.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// Compiles a shared precompiled header of the test and fuzz programs.\n")
    endif()
    add_library(${owner} OBJECT ${stub})
    if(kind STREQUAL "fuzz")
      target_precompile_headers(${owner} PRIVATE ${ZR_FUZZ_PCH_HEADERS})
    elseif(qt)
      target_precompile_headers(${owner} PRIVATE ${ZR_TEST_QT_PCH_HEADERS})
    else()
      target_precompile_headers(${owner} PRIVATE ${ZR_TEST_PCH_HEADERS})
    endif()
    if(kind STREQUAL "test")
      target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
    endif()
    if(qt)
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
    endif()
    target_compile_definitions(${owner} PRIVATE ${defs})
    cmake_language(CALL _zr_${kind}_options ${owner})
    set_property(GLOBAL APPEND PROPERTY ZR_SHARED_PCH_KEYS "${key}")
  endif()
  target_precompile_headers(${name} REUSE_FROM zr_pch_${index})
endfunction()

# Compile options of test code (and of the precompiled header it shares, which must match).
function(_zr_test_options target)
  zr_warnings(${target})
  # Test code gains nothing from -O2 but compile time.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# Compile options of fuzz targets (and of the precompiled header they share).
function(_zr_fuzz_options target)
  zr_warnings(${target})
  if(ZR_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# CTest starts the tests it knows to be long first, from the times of earlier runs in the build folder; a fresh build
# has none, and a long test started late runs alone at the end. It gets the times of the tests that take long
# (tests/test-costs.txt: a test's name and its seconds under the sanitizers) until its own runs replace them.
function(zr_seed_test_costs)
  set(list ${CMAKE_SOURCE_DIR}/tests/test-costs.txt)
  set(data ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
  if(NOT EXISTS ${list} OR EXISTS ${data})
    return()
  endif()
  file(STRINGS ${list} lines REGEX "^[^#]")
  set(text "")
  foreach(line ${lines})
    string(REGEX MATCH "^([^ ]+) +([0-9.]+)$" match "${line}")
    if(match)
      string(APPEND text "${CMAKE_MATCH_1} 1 ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
  file(WRITE ${data} "${text}---\n")
endfunction()

# Headless drivers for every test, and the leak checker's suppressions of Qt's and fontconfig's own caches (escaped so
# the list survives test discovery).
set(ZR_TEST_ENVIRONMENT
    "SDL_VIDEODRIVER=offscreen\\;SDL_AUDIODRIVER=dummy\\;SDL_VIDEO_EGL_DRIVER=none\\;SDL_RENDER_DRIVER=software\\;QT_QPA_PLATFORM=offscreen\\;ZR_SOURCE_DIR=${CMAKE_SOURCE_DIR}\\;ZR_DEMO_DATA=${CMAKE_BINARY_DIR}/data\\;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-suppressions.txt:print_suppressions=0")

# A GoogleTest executable registered with CTest. Tests run headless. With QT the test of Qt windows gets the
# editors' test main (an application object, modal dialogs that cannot hang) and moc. COST: seconds each of its tests
# takes, for tests that take a minute or more, so CTest starts them first rather than leave them to run alone at the
# end (a fresh build has no times of its own). TIMEOUT: seconds each may take, for tests that wait on other programs
# at their pace (a window manager on a starved machine), over the run's default.
function(zr_test name)
  cmake_parse_arguments(ARG "QT;NO_DEMO_DATA" "COST;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  _zr_unity_exclusions(${ARG_SOURCES})
  # CTest's environment property keeps only the first of a list through test discovery: the program sets the rest.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp PROPERTIES COMPILE_DEFINITIONS
                              "ZR_TEST_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\";ZR_TEST_DEMO_DATA=\"${CMAKE_BINARY_DIR}/data\""
                              SKIP_PRECOMPILE_HEADERS ON)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} editor_test_support GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  _zr_test_options(${name})
  _zr_shared_pch(${name} test)
  # Tests over the demo data read the build's own folder: make it first.
  if(TARGET demo-data AND NOT ARG_NO_DEMO_DATA)
    add_dependencies(${name} demo-data)
  endif()
  # Before the environment, whose list comes apart in discovery.
  set(props)
  if(ARG_COST)
    list(APPEND props COST ${ARG_COST})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND props TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} ENVIRONMENT "${ZR_TEST_ENVIRONMENT}")
endfunction()

# A fuzz target: fuzz_<name> built from one source with LLVMFuzzerTestOneInput.
# With ZR_FUZZ it links libFuzzer; otherwise it links a small driver that replays
# the committed corpus, and CTest runs that replay.
function(zr_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  if(ZR_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is the same for every target: compiled once.
    if(NOT TARGET zr_fuzz_replay)
      add_library(zr_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
      zr_warnings(zr_fuzz_replay)
    endif()
    target_link_libraries(${target} PRIVATE zr_fuzz_replay)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  _zr_fuzz_options(${target})
  _zr_shared_pch(${target} fuzz)
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(NOT ZR_FUZZ AND EXISTS ${corpus})
    add_test(NAME fuzz_replay_${name} COMMAND ${target} ${corpus})
  endif()
endfunction()

# A Google Benchmark program.
function(zr_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  zr_warnings(${name})
endfunction()
