# What a Windows build made here holds (included by the root CMakeLists.txt
# with the mingw-w64 toolchain, cmake/mingw-w64.cmake): the Win32 layer, the
# stand-in core with its two stand-in libraries, and the Qt-free tests of
# both, run under Wine. Debian has no Qt for Windows, so the client itself is
# not built here.

# Nothing here uses Qt: no moc runs.
set(CMAKE_AUTOMOC OFF)
add_compile_options(-Wall -Wextra)
# One folder for programs, libraries and tests: the tests find the stand-ins beside themselves.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# nlohmann/json is header-only: the host package's headers serve, through a
# folder that holds them alone (the host's /usr/include must stay out of a
# Windows compile).
find_path(TREVO_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT TREVO_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(_json_folder ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${_json_folder})
if(NOT EXISTS ${_json_folder}/nlohmann)
  file(CREATE_LINK ${TREVO_JSON_INCLUDE}/nlohmann ${_json_folder}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_json_folder})

add_subdirectory(src/platform/windows/win32)
add_subdirectory(sandbox/core)

if(NOT TREVO_BUILD_TESTS)
  return()
endif()

# GoogleTest from Debian's sources (package googletest), built for Windows.
set(TREVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build the Windows tests with")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TREVO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A program a test plants where a wrongly split path would run it.
add_executable(win32-test-decoy tests/win32/decoy/write_marker.cpp)

file(GLOB TREVO_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp ${CMAKE_SOURCE_DIR}/tests/win32/*.h)
add_executable(test_win32 ${TREVO_WIN32_TEST_SOURCES})
target_compile_definitions(test_win32 PRIVATE UNICODE _UNICODE NOMINMAX)
target_link_libraries(test_win32 PRIVATE trevo_win32 gtest_main nlohmann_json::nlohmann_json ws2_32)
add_dependencies(test_win32 trevo-core-standin NativeSendCtrlC rgeoip win32-test-decoy)

enable_testing()
# The whole binary in one Wine run: the cases share one process, as they must be able to.
add_test(NAME test_win32 COMMAND test_win32 --gtest_color=no)
# HOME inside the build: a Wine prefix links its Desktop and other shell
# folders to HOME, and the tests write a shortcut to the Desktop.
set(TREVO_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
file(MAKE_DIRECTORY ${TREVO_WINE_HOME})
# Judged by gtest's own summary, not only the exit code: a process that a
# stray Ctrl+C ends half-way can still leave Wine with exit code 0.
set_tests_properties(test_win32 PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;HOME=${TREVO_WINE_HOME}"
  PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
  FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
