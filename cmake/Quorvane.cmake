# Helpers shared by every folder of the project.

# Warnings every target of ours compiles with.
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  $<$<CONFIG:Debug>:-Og>)
target_compile_definitions(qv_warnings INTERFACE
  QT_NO_FOREACH
  QT_DISABLE_DEPRECATED_BEFORE=0x060000)

# Build time: the libraries and test programs compile in batches (unity builds), each batch with
# precompiled headers of the Qt and standard headers that nearly every file includes.
option(QV_UNITY_BUILD "Compile the libraries and test programs in batches of files" ON)
option(QV_PRECOMPILED_HEADERS "Precompile the common Qt headers of each library and test program" ON)
set(QV_UNITY_BATCH_SIZE 12 CACHE STRING "Files per batch of a unity build")
# The test programs' own code needs no optimisation (the code under test is built as configured);
# empty keeps the build type's flags.
set(QV_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation option of the test programs' own code")

set(qv_pch_core
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QPointer>
  <QRegularExpression> <QString> <QStringList> <QTimer> <QVariant>
  <algorithm> <functional> <map> <memory> <utility> <vector>)
set(qv_pch_widgets ${qv_pch_core}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QHeaderView>
  <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPlainTextEdit> <QPushButton>
  <QTabWidget> <QToolBar> <QTreeView> <QVBoxLayout> <QWidget>)

# The precompiled headers are made once per kind by a small target of their own and reused by every
# target of that kind: core (Qt Core only), widgets (Qt Widgets), test (Qt Widgets and GoogleTest).
function(qv_pch_provider kind)
  set(provider qv_pch_${kind})
  if(TARGET ${provider})
    return()
  endif()
  set(source "${PROJECT_BINARY_DIR}/pch/${provider}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Compiles the precompiled headers that other targets reuse.\n")
  endif()
  add_library(${provider} OBJECT "${source}")
  # Nothing to moc here; without the step the headers start compiling at once, and every file waits for them.
  set_target_properties(${provider} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${provider} PRIVATE qv_warnings)
  if(kind STREQUAL "core")
    target_link_libraries(${provider} PRIVATE Qt6::Core)
    target_precompile_headers(${provider} PRIVATE ${qv_pch_core})
  elseif(kind STREQUAL "widgets")
    target_link_libraries(${provider} PRIVATE Qt6::Widgets)
    target_precompile_headers(${provider} PRIVATE ${qv_pch_widgets})
  else()
    target_link_libraries(${provider} PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(${provider} PRIVATE ${qv_pch_widgets} <gtest/gtest.h>)
  endif()
  if(QV_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${provider} PRIVATE -Wno-subobject-linkage)
  endif()
  if(kind STREQUAL "test")
    target_compile_options(${provider} PRIVATE ${QV_TEST_OPTIMIZATION})
  endif()
endfunction()

# qv_speed_up(<target> <core|widgets|test>): batches and precompiled headers for a target of ours.
function(qv_speed_up target kind)
  if(QV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    # A batch includes its files, so GCC takes a test fixture in an anonymous namespace for one that a
    # header leaks; that is no fault here. (Clang has no such warning.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(kind STREQUAL "test")
    target_compile_options(${target} PRIVATE ${QV_TEST_OPTIMIZATION})
  endif()
  if(QV_PRECOMPILED_HEADERS)
    qv_pch_provider(${kind})
    target_precompile_headers(${target} REUSE_FROM qv_pch_${kind})
  endif()
endfunction()

# Adds every direct subfolder of DIR that holds a CMakeLists.txt.
function(qv_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# qv_load_by_soname(<target> <library file> <name> <definition>)
# For a library the target loads with dlopen instead of linking: <definition> becomes a compile definition
# holding the library's soname ("lib<name>.so.N"), taken from the file found at configure time.
function(qv_load_by_soname target file name definition)
  file(REAL_PATH "${file}" real)
  get_filename_component(real "${real}" NAME)
  string(REGEX MATCH "^lib${name}\\.so\\.[0-9]+" soname "${real}")
  if(NOT soname)
    message(FATAL_ERROR "The soname of lib${name} is not found in ${real}")
  endif()
  target_compile_definitions(${target} PRIVATE ${definition}="${soname}")
endfunction()

# qv_library(<target> [SHARED] [RECURSE] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library made of every .cpp/.h file of the calling folder (with RECURSE, of its subfolders too).
# Headers are included as "folder/file.h" relative to src/ (or "platform/x/file.h").
function(qv_library target)
  cmake_parse_arguments(ARG "SHARED;RECURSE" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  # Resource files are compiled by a target of their own that depends on nothing of ours: compiled in
  # the library, the resource compiler would wait until every library it links was built.
  set(resources ${sources})
  list(FILTER resources INCLUDE REGEX "\\.qrc$")
  list(FILTER sources EXCLUDE REGEX "\\.qrc$")
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  if(resources)
    add_library(${target}_resources OBJECT ${resources})
    set_target_properties(${target}_resources PROPERTIES AUTOMOC OFF AUTORCC ON)
    target_link_libraries(${target}_resources PRIVATE Qt6::Core)
    target_link_libraries(${target} PRIVATE ${target}_resources)
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE qv_warnings ${ARG_PRIVATE_LIBS})
  set(kind core)
  foreach(lib IN LISTS ARG_PUBLIC_LIBS ARG_PRIVATE_LIBS)
    if(lib MATCHES "^(Qt6::Widgets|platform_grid|qel_common|shell)$")
      set(kind widgets)
    endif()
  endforeach()
  qv_speed_up(${target} ${kind})
endfunction()

# qv_test(<target> [DATABASE] [RECURSE] [LIBS ...] [SOURCES ...])
# A GoogleTest program from every .cpp of the calling folder (with RECURSE, of its subfolders too; or
# SOURCES), registered with CTest. DATABASE gives the program its own fresh copy of the reference
# database for its run.
function(qv_test target)
  cmake_parse_arguments(ARG "DATABASE;RECURSE" "" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  elseif(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  endif()
  add_executable(${target} ${sources})
  if(ARG_DATABASE)
    target_link_libraries(${target} PRIVATE qvtest_db_main)
  else()
    target_link_libraries(${target} PRIVATE qvtest_main)
  endif()
  target_link_libraries(${target} PRIVATE qv_warnings ${ARG_LIBS})
  qv_speed_up(${target} test)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_SCREENSHOTS=${PROJECT_BINARY_DIR}/screenshots"
    TIMEOUT 600)
  if(ARG_DATABASE)
    set_property(TEST ${target} APPEND PROPERTY LABELS database)
  endif()
  if(QV_SANITIZE)
    qv_test_under_sanitizers(${target})
  endif()
endfunction()

# qv_test_under_sanitizers(<test> [<program>]): the sanitizers' options for a test of <program> (by default
# the program of the test's name), and its exclusion (tests/sanitizers/sanitizers.cmake says which and why).
function(qv_test_under_sanitizers test)
  set(program ${test})
  if(ARGC GREATER 1)
    set(program ${ARGV1})
  endif()
  set(asan "${QV_SANITIZER_ASAN_OPTIONS}")
  if(program IN_LIST QV_SANITIZE_WEBENGINE)
    string(APPEND asan ":new_delete_type_mismatch=0")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${asan}"
                                                      "UBSAN_OPTIONS=${QV_SANITIZER_UBSAN_OPTIONS}")
  set_property(TEST ${test} APPEND PROPERTY LABELS sanitize)
  # The instrumented programs run two to three times slower: their time limit is three times the plain one.
  get_test_property(${test} TIMEOUT timeout)
  if(timeout)
    math(EXPR timeout "${timeout} * 3")
    set_property(TEST ${test} PROPERTY TIMEOUT ${timeout})
  endif()
  set(filters)
  foreach(entry IN LISTS QV_SANITIZE_EXCLUDED)
    if(entry STREQUAL program)
      set_property(TEST ${test} PROPERTY DISABLED TRUE)
    elseif(entry MATCHES "^${program}:(.+)$")
      list(APPEND filters "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(filters)
    list(JOIN filters ":" filter)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
  endif()
endfunction()

# qv_bench(<target> [LIBS ...] [SOURCES ...]): a Google Benchmark program, built but never run by the tests.
function(qv_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark qv_warnings ${ARG_LIBS})
  # The benchmarks that log in to the private database find its password as the test programs do.
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_compile_definitions(${target} PRIVATE QVTEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
