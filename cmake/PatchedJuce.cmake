# Sources of JUCE's modules compiled from patched copies in the build tree, for faults of JUCE 7.0.5 that reach
# our binaries (each patch lists its fixes at its top). JUCE itself stays the system's package: a module's
# folder is copied whole, so the patched file's relative includes find the module's own files beside it, and
# the module's interface library is given the copy's source in place of the package's. Configuring fails when
# a patch no longer applies exactly, as it would after a change of JUCE's source.
find_program(VELTRA_PATCH_PROGRAM patch)
if(NOT VELTRA_PATCH_PROGRAM)
    message(FATAL_ERROR "The program 'patch' is needed to build JUCE's modules with their fixes (scripts/setup installs it).")
endif()

# veltra_patch_juce_module(<interface library> <module> <the library's source, in the module>
#                          <patched file, in the module> <patch file>)
function(veltra_patch_juce_module target module module_source patched_file patch)
    set(original "${JUCE_MODULES_DIR}/${module}")
    set(copy "${CMAKE_BINARY_DIR}/patched_juce/${module}")
    set(stage "${CMAKE_BINARY_DIR}/patched_juce/stage/${module}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${patch}" "${original}/${patched_file}")

    # The patches are made against the sources with plain line ends; the package's files have CRLF ones.
    file(REMOVE_RECURSE "${stage}")
    file(READ "${original}/${patched_file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${stage}/${patched_file}" "${text}")

    execute_process(
        COMMAND "${VELTRA_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${patch}"
        WORKING_DIRECTORY "${stage}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "[Hh]unk|offset")
        message(FATAL_ERROR "${patch} does not apply exactly to ${original}/${patched_file}: "
            "JUCE's source has changed and the patch must be made again.\n${output}")
    endif()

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
