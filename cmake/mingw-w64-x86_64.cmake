# Cross-compiles STAVIX for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STAVIX_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex come with it.
set(CMAKE_C_COMPILER ${STAVIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STAVIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${STAVIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STAVIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns of an overlapping copy inside std::string's operator+ where
# there is none (GCC bug 105329), in optimised code only.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Every program stands on its own: the C and C++ runtimes and the thread
# library are linked in, so no MinGW DLL has to be shipped beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run the Windows programs under Wine.
find_program(STAVIX_WINE wine)
if(STAVIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STAVIX_WINE})
endif()
