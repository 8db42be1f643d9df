# JUCE's VST3 client compiled from a patched copy of its wrapper source in the build tree (the fixes are listed
# at the top of juce_VST3_Wrapper.patch). JUCE itself stays the system's package: the copy keeps the module's
# folder layout, so the wrapper's "../utility/..." includes find copies of the module's own headers beside it.
# Configuring fails when the patch no longer applies exactly, as it would after a change of JUCE's source.
set(_veltra_client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_veltra_client_cpp "${_veltra_client_dir}/juce_audio_plugin_client_VST3.cpp")
set(_veltra_wrapper "${_veltra_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set(_veltra_patch "${CMAKE_CURRENT_LIST_DIR}/juce_VST3_Wrapper.patch")
set(_veltra_stage "${CMAKE_BINARY_DIR}/patched_juce/stage")
set(_veltra_copy "${CMAKE_BINARY_DIR}/patched_juce/juce_audio_plugin_client")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_veltra_patch}" "${_veltra_wrapper}" "${_veltra_client_cpp}")

find_program(VELTRA_PATCH_PROGRAM patch)
if(NOT VELTRA_PATCH_PROGRAM)
    message(FATAL_ERROR "The program 'patch' is needed to build JUCE's VST3 client with its fixes (scripts/setup installs it).")
endif()

# The patch is made against the source with plain line ends; the package's file has CRLF ones.
file(REMOVE_RECURSE "${_veltra_stage}")
file(READ "${_veltra_wrapper}" _veltra_text)
string(REPLACE "\r\n" "\n" _veltra_text "${_veltra_text}")
file(WRITE "${_veltra_stage}/VST3/juce_VST3_Wrapper.cpp" "${_veltra_text}")
unset(_veltra_text)

execute_process(
    COMMAND "${VELTRA_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -i "${_veltra_patch}"
    WORKING_DIRECTORY "${_veltra_stage}"
    RESULT_VARIABLE _veltra_result
    OUTPUT_VARIABLE _veltra_output
    ERROR_VARIABLE _veltra_output)
if(NOT _veltra_result EQUAL 0 OR _veltra_output MATCHES "[Hh]unk|offset")
    message(FATAL_ERROR "cmake/juce_VST3_Wrapper.patch does not apply exactly to ${_veltra_wrapper}: "
        "JUCE's VST3 client has changed and the patch must be made again.\n${_veltra_output}")
endif()

# Rewritten only when different, so that configuring again does not rebuild the client.
file(COPY "${_veltra_client_dir}/utility" DESTINATION "${_veltra_copy}")
file(COPY_FILE "${_veltra_client_cpp}" "${_veltra_copy}/juce_audio_plugin_client_VST3.cpp" ONLY_IF_DIFFERENT)
file(MAKE_DIRECTORY "${_veltra_copy}/VST3")
file(COPY_FILE "${_veltra_stage}/VST3/juce_VST3_Wrapper.cpp" "${_veltra_copy}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)

# The VST3 client's interface library hands its source to every target that links it: swap in the copy.
get_target_property(_veltra_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND _veltra_sources "${_veltra_client_cpp}" _veltra_at)
if(_veltra_at EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 client library no longer lists ${_veltra_client_cpp}; the patched copy cannot replace it.")
endif()
list(REMOVE_AT _veltra_sources ${_veltra_at})
list(INSERT _veltra_sources ${_veltra_at} "${_veltra_copy}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_veltra_sources}")
