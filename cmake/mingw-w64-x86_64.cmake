# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers), for example:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The runtime (libgcc, libstdc++, winpthread) and zlib are linked statically, so the programs and the
# plug-in need only the DLLs every Windows system has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELTRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELTRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELTRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELTRA_MINGW_TRIPLE}-windres)

# The static libpng and libjpeg that scripts/build-windows-libs makes; VELTRA_WINDOWS_LIBS names another place.
if(NOT VELTRA_WINDOWS_LIBS)
    if(DEFINED ENV{VELTRA_WINDOWS_LIBS})
        set(VELTRA_WINDOWS_LIBS "$ENV{VELTRA_WINDOWS_LIBS}")
    else()
        set(VELTRA_WINDOWS_LIBS /opt/veltra/mingw-w64-x86_64)
    endif()
endif()
set(VELTRA_WINDOWS_LIBS "${VELTRA_WINDOWS_LIBS}" CACHE PATH "Prefix of the static image libraries for Windows")

set(CMAKE_FIND_ROOT_PATH /usr/${VELTRA_MINGW_TRIPLE} ${VELTRA_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A cross build does not look in the build machine's lib/cmake, so JUCE's package folder is named here.
# Its juceaide is the native tool Debian ships beside it, which runs here as it is.
if(NOT JUCE_DIR)
    file(GLOB VELTRA_JUCE_DIRS /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    if(VELTRA_JUCE_DIRS)
        list(GET VELTRA_JUCE_DIRS 0 VELTRA_JUCE_DIR)
        set(JUCE_DIR "${VELTRA_JUCE_DIR}" CACHE PATH "JUCE's CMake package folder")
    endif()
endif()

# -static: libgcc, libstdc++ and winpthread go into each binary, and libraries are taken from archives
# (zlib's libz.a rather than its import library); the Windows system libraries stay DLL imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
