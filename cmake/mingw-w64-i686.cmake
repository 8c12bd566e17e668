# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (the posix thread
# model: Qt and std::thread need it). Used by scripts/windows-toolchain for Qt and
# by the module's Windows build. Libraries built by scripts/windows-toolchain are
# found under R08_WINDOWS_PREFIX (default: the toolchain cache's prefix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(R08_MINGW_TRIPLE i686-w64-mingw32)

set(CMAKE_C_COMPILER ${R08_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${R08_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${R08_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${R08_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${R08_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The environment is read again in every try_compile, so this stays consistent.
if(DEFINED ENV{R08_WINDOWS_PREFIX})
  set(R08_WINDOWS_PREFIX "$ENV{R08_WINDOWS_PREFIX}")
elseif(DEFINED ENV{R08_WINDOWS_CACHE})
  set(R08_WINDOWS_PREFIX "$ENV{R08_WINDOWS_CACHE}/${R08_MINGW_TRIPLE}")
else()
  set(R08_WINDOWS_PREFIX "/var/cache/r08-windows/${R08_MINGW_TRIPLE}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${R08_MINGW_TRIPLE} ${R08_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's headers redeclare inline functions without dllimport, which MinGW's
# GCC warns about on every file. SSE2, as 32-bit Qt expects it (every
# processor Windows 8 and later runs on has it); a 32-bit host may call in
# with a stack aligned to 4 bytes only, so functions that keep SSE values on
# the stack realign it.
set(R08_I686_FLAGS "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_C_FLAGS_INIT "${R08_I686_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-Wno-attributes ${R08_I686_FLAGS}")
