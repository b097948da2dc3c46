# iu_channel_module(target OUTPUT name SOURCES ...): a channel module as the host loads it.
# The file has no `lib` prefix, lands in the application's channels/ folder (build tree and
# install tree alike) and finds the host libraries in ../lib.
function(iu_channel_module target)
    cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${ARG_OUTPUT}
        LIBRARY_OUTPUT_DIRECTORY ${IU_CHANNELS_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        BUILD_RPATH "$ORIGIN/../lib"
        INSTALL_RPATH "$ORIGIN/../lib")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    install(TARGETS ${target} LIBRARY DESTINATION channels)
endfunction()
