# Helpers shared by every folder of the project.

# Warnings every target of ours compiles with.
add_library(qv_warnings INTERFACE)
target_compile_options(qv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  $<$<CONFIG:Debug>:-Og>)
target_compile_definitions(qv_warnings INTERFACE
  QT_NO_FOREACH
  QT_DISABLE_DEPRECATED_BEFORE=0x060000)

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
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE qv_warnings ${ARG_PRIVATE_LIBS})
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
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_SCREENSHOTS=${PROJECT_BINARY_DIR}/screenshots"
    TIMEOUT 600)
  if(ARG_DATABASE)
    set_property(TEST ${target} APPEND PROPERTY LABELS database)
  endif()
endfunction()

# qv_bench(<target> [LIBS ...] [SOURCES ...]): a Google Benchmark program, built but never run by the tests.
function(qv_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark qv_warnings ${ARG_LIBS})
endfunction()
