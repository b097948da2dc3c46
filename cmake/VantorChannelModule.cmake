# VantorChannelModule.cmake - vantor_add_channel_module(), the one way a channel module is built,
# for this project's own modules and, installed beside VantorConfig.cmake, for everyone else's.
#
#   vantor_add_channel_module(<name> <source>... [OUTPUT_NAME <file name>] [NO_INSTALL]
#                             [EXPORT_CLASSES <class>...])
#
# Builds <name> as a loadable module as the engine loads it from <application>/channels/: named
# <file name> (default <name>) with the platform's module extension (.so, .dll) and no `lib`
# prefix; hidden visibility; linked to Vantor::engine; every symbol resolved at link time;
# installed into channels/ (unless NO_INSTALL) with the run path that finds the engine library
# from there ($ORIGIN/../lib). With VANTOR_CHANNELS_OUTPUT_DIRECTORY set, the built file lands in
# that directory instead of the current build directory.
#
# Only GetType and InitDLL leave the module, and the classes named in EXPORT_CLASSES (their
# members, virtual table and type information), which the sources must also mark for export
# (VANTOR_MODULE_EXPORT or a marker of their own). On ELF platforms a linker version script
# holds every other symbol back, also the template code the standard headers mark visible; on
# Windows only what the sources mark __declspec(dllexport) is exported.
include_guard(GLOBAL)

set(VANTOR_CHANNELS_INSTALL_DIR "channels" CACHE STRING
    "Where vantor_add_channel_module installs channel modules, below the install prefix")

# With MinGW the C++ runtime (libgcc, libstdc++, winpthread) goes into each binary, so nothing but
# the system's DLLs and the engine's own is needed beside it.
if(MINGW)
    set(VANTOR_RUNTIME_LINK_OPTIONS -static)
else()
    set(VANTOR_RUNTIME_LINK_OPTIONS "")
endif()

function(vantor_add_channel_module name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_INSTALL" "OUTPUT_NAME" "EXPORT_CLASSES")
    if(NOT ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "vantor_add_channel_module(${name}): no source files given")
    endif()
    if(NOT ARG_OUTPUT_NAME)
        set(ARG_OUTPUT_NAME ${name})
    endif()
    if(NOT TARGET Vantor::engine)
        message(FATAL_ERROR "vantor_add_channel_module(${name}): Vantor::engine is not defined "
                            "(find_package(Vantor) first)")
    endif()

    add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE Vantor::engine)
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON
        # The engine library lies in lib/ beside channels/, in an installed application and in
        # this project's build tree alike.
        INSTALL_RPATH "$ORIGIN/../lib")
    if(VANTOR_CHANNELS_OUTPUT_DIRECTORY)
        set_target_properties(${name} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${VANTOR_CHANNELS_OUTPUT_DIRECTORY}
            BUILD_RPATH "$ORIGIN/../lib")
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND
       NOT CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
        # A symbol left undefined would only show when the engine loads the module (lld-link
        # for the MSVC ABI refuses one anyway).
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
        set(classes "")
        foreach(class IN LISTS ARG_EXPORT_CLASSES)
            string(APPEND classes "      ${class}::*;\n"
                "      \"vtable for ${class}\";\n"
                "      \"typeinfo for ${class}\";\n"
                "      \"typeinfo name for ${class}\";\n")
        endforeach()
        if(classes)
            set(classes "    extern \"C++\" {\n${classes}    };\n")
        endif()
        # Written only when it changes, so a new configure run relinks nothing.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
        file(CONFIGURE OUTPUT ${script} CONTENT
             "{\n  global:\n    GetType;\n    InitDLL;\n${classes}  local: *;\n};\n" @ONLY)
        target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
    target_link_options(${name} PRIVATE ${VANTOR_RUNTIME_LINK_OPTIONS})
    if(NOT ARG_NO_INSTALL)
        install(TARGETS ${name} LIBRARY DESTINATION ${VANTOR_CHANNELS_INSTALL_DIR})
    endif()
endfunction()
