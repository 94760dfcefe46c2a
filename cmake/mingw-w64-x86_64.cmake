# Cross-builds the suite as 64-bit Windows programs with Debian's MinGW-w64 g++ of the posix
# thread model (g++-mingw-w64-x86-64-posix, whose libstdc++ has std::thread and std::mutex),
# linked fully static, so that each .exe runs on a bare Windows with no DLL beside it.
# Use: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TK_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross compiler's own tree, programs from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${TK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# g++ 12 at -O3 (Release) warns of overlapping copies inside libstdc++'s own std::string
# operator+ (GCC bug 105329, a false positive); the Linux builds, at -O2, never see it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
