# The Windows build. What it links besides JUCE: Debian's JUCE takes zlib, libpng and libjpeg from the system
# rather than compiling copies of its own, so the Windows build links static Windows builds of the three
# (zlib from MinGW's package, libpng and libjpeg from scripts/build-windows-libs). Included after
# find_package(JUCE), only when building for Windows.
set(VELTRA_MINGW_ROOT /usr/x86_64-w64-mingw32)

foreach(lib IN ITEMS zlib png jpeg)
    set(file_zlib "${VELTRA_MINGW_ROOT}/lib/libz.a")
    set(file_png "${VELTRA_WINDOWS_LIBS}/lib/libpng16.a")
    set(file_jpeg "${VELTRA_WINDOWS_LIBS}/lib/libjpeg.a")
    if(NOT EXISTS "${file_${lib}}")
        message(FATAL_ERROR "${file_${lib}} is missing: run scripts/setup (it installs and builds the Windows libraries)")
    endif()
    add_library(veltra_windows_${lib} STATIC IMPORTED)
    set_target_properties(veltra_windows_${lib} PROPERTIES IMPORTED_LOCATION "${file_${lib}}")
endforeach()
set_target_properties(veltra_windows_png PROPERTIES INTERFACE_LINK_LIBRARIES veltra_windows_zlib)
set_target_properties(veltra_windows_zlib veltra_windows_png veltra_windows_jpeg PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VELTRA_WINDOWS_LIBS}/include")

# juce_core names plain "z", which would pick zlib's import library; the static archive goes in its place.
get_target_property(veltra_core_libs juce_core INTERFACE_LINK_LIBRARIES)
list(TRANSFORM veltra_core_libs REPLACE "^z$" veltra_windows_zlib)
set_target_properties(juce_core PROPERTIES INTERFACE_LINK_LIBRARIES "${veltra_core_libs}")
target_link_libraries(juce_graphics INTERFACE veltra_windows_png veltra_windows_jpeg)

# GoogleTest for the Windows test programs, built from the sources that libgtest-dev ships.
if(VELTRA_BUILD_TESTS AND NOT TARGET GTest::gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)   # gives GTest::gtest
endif()

# ctest runs the Windows test programs under Wine, in a prefix of this build's own.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run;${CMAKE_BINARY_DIR}/wine")
endif()
