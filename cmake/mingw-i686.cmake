# Cross build for 32-bit x86 Windows with Debian's mingw-w64. The "win32"
# thread model needs no winpthread, so a static executable stays smaller
# than with the "posix" one; the program starts no threads of its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(FIBRE_MINGW_TRIPLET i686-w64-mingw32)
find_program(FIBRE_MINGW_CXX NAMES ${FIBRE_MINGW_TRIPLET}-g++-win32 ${FIBRE_MINGW_TRIPLET}-g++ REQUIRED)
find_program(FIBRE_MINGW_CC NAMES ${FIBRE_MINGW_TRIPLET}-gcc-win32 ${FIBRE_MINGW_TRIPLET}-gcc REQUIRED)
set(CMAKE_C_COMPILER ${FIBRE_MINGW_CC})
set(CMAKE_CXX_COMPILER ${FIBRE_MINGW_CXX})
set(CMAKE_RC_COMPILER ${FIBRE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FIBRE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the .exe tests under Wine.
find_program(FIBRE_WINE NAMES wine)
if(FIBRE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FIBRE_WINE})
endif()
