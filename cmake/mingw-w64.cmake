# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads,
# for std::thread and std::mutex). Everything is linked statically, so the
# programs and libraries run anywhere without mingw's runtime DLLs - in a
# Wine prefix as well as copied into a test folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TREVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVO_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TREVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Tests and try-runs run under Wine.
find_program(TREVO_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TREVO_WINE wine64 wine)
if(TREVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TREVO_WINE})
endif()
