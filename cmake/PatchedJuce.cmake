# Sources of JUCE's modules compiled from patched copies in the build tree, for faults of JUCE 7.0.5 that reach
# our binaries (each patch lists its fixes at its top). JUCE itself stays the system's package: a module's
# folder is copied whole, so the patched file's relative includes find the module's own files beside it, and
# the module's interface library is given the copy's source in place of the package's. Configuring fails when
# a patch no longer applies exactly, as it would after a change of JUCE's source.
find_program(VELTRA_PATCH_PROGRAM patch)
if(NOT VELTRA_PATCH_PROGRAM)
    message(FATAL_ERROR "The program 'patch' is needed to build JUCE's modules with their fixes (scripts/setup installs it).")
endif()

# veltra_juce_patch_exactly(<original file> <stage folder> <file, in the stage> <patch file>)
# The original, with plain line ends (the patches are made against those; the package's files have CRLF
# ones), patched in the stage folder; configuring fails unless the patch applies exactly.
function(veltra_juce_patch_exactly original stage staged_file patch)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}" "${original}")
    file(REMOVE_RECURSE "${stage}")
    file(READ "${original}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${stage}/${staged_file}" "${text}")

    execute_process(
        COMMAND "${VELTRA_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patch}"
        WORKING_DIRECTORY "${stage}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "[Hh]unk|offset")
        message(FATAL_ERROR "${patch} does not apply exactly to ${original}: "
            "JUCE's source has changed and the patch must be made again.\n${output}")
    endif()
endfunction()

# veltra_patch_juce_module(<interface library> <module> <the library's source, in the module>
#                          <patched file, in the module> <patch file>)
function(veltra_patch_juce_module target module module_source patched_file patch)
    set(original "${JUCE_MODULES_DIR}/${module}")
    set(copy "${CMAKE_BINARY_DIR}/patched_juce/${module}")
    set(stage "${CMAKE_BINARY_DIR}/patched_juce/stage/${module}")

    veltra_juce_patch_exactly("${original}/${patched_file}" "${stage}" "${patched_file}" "${patch}")

    # Copies keep their times and the patched file is written only when it differs, so that configuring
    # again rebuilds nothing. The copy of the module leaves the patched file out: copied too, the package's
    # version would replace the patched one each time, which would then be written again with a new time.
    get_filename_component(patched_name "${patched_file}" NAME)
    file(COPY "${original}/" DESTINATION "${copy}" PATTERN "${patched_name}" EXCLUDE)
    file(COPY_FILE "${stage}/${patched_file}" "${copy}/${patched_file}" ONLY_IF_DIFFERENT)

    # The module's interface library hands its source to every target that links it: swap in the copy.
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources "${original}/${module_source}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${target} no longer lists ${original}/${module_source}; the patched copy cannot replace it.")
    endif()
    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${copy}/${module_source}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# The VST3 client: program selection, calls to the host, hostile states, values that are not numbers, long blocks.
veltra_patch_juce_module(juce_audio_plugin_client_VST3 juce_audio_plugin_client juce_audio_plugin_client_VST3.cpp
    VST3/juce_VST3_Wrapper.cpp "${CMAKE_CURRENT_LIST_DIR}/juce_VST3_Wrapper.patch")
# The message manager's lock, taken by the VST3 client from a host's threads.
veltra_patch_juce_module(juce_events juce_events juce_events.cpp
    messages/juce_MessageManager.cpp "${CMAKE_CURRENT_LIST_DIR}/juce_MessageManager.patch")


# veltra_juce_interface_source(<variable> <interface library> <file name>)
# The source of that name the module's interface library hands on (the package's, or a patched copy).
function(veltra_juce_interface_source variable target name)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/${name}$")
    list(LENGTH sources count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${target} lists ${count} sources named ${name}, not one.")
    endif()
    set(${variable} "${sources}" PARENT_SCOPE)
endfunction()

# veltra_patch_juce_header(<source> <module> <header, in the module> <patch file>)
# A module's header patched for one source only. The copy is the only file of an include folder of that
# source, which comes before the target's folders (JUCE's module folder among them), so that source's
# <module/header> finds the copy; every other source keeps the package's header, and the module's own
# sources reach theirs by relative includes anyway.
function(veltra_patch_juce_header source module header patch)
    set(headers "${CMAKE_BINARY_DIR}/patched_juce/headers")
    set(stage "${CMAKE_BINARY_DIR}/patched_juce/stage/headers/${module}")
    veltra_juce_patch_exactly("${JUCE_MODULES_DIR}/${module}/${header}" "${stage}" "${header}" "${patch}")

    # Written only when it differs, so that configuring again rebuilds nothing.
    get_filename_component(folder "${headers}/${module}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${stage}/${header}" "${headers}/${module}/${header}" ONLY_IF_DIFFERENT)
    set_property(SOURCE "${source}" APPEND PROPERTY INCLUDE_DIRECTORIES "${headers}")
endfunction()

# The VST3 client's source: the channel mappings of its blocks by reference.
veltra_juce_interface_source(veltra_vst3_client juce_audio_plugin_client_VST3 juce_audio_plugin_client_VST3.cpp)
veltra_patch_juce_header("${veltra_vst3_client}" juce_audio_processors format_types/juce_VST3Common.h
    "${CMAKE_CURRENT_LIST_DIR}/juce_VST3Common.patch")
# The client's thread-local flags (one set around each parameter change a block brings, one set while the
# host's process call is under way, one while values are restored) in the module's static thread-local block:
# as a loaded module's dynamic one, glibc would allocate it with malloc on each thread's first use, the audio
# thread's first block.
if(NOT WIN32)
    set_property(SOURCE "${veltra_vst3_client}" APPEND PROPERTY COMPILE_OPTIONS -ftls-model=initial-exec)
endif()
