# VantorPackage.cmake - The installed SDK's package files: the CMake package in lib/cmake/Vantor/
# (targets, version, vantor_add_channel_module), the pkg-config files and the licence.
include(CMakePackageConfigHelpers)

set(IU_PACKAGE_DIR lib/cmake/Vantor)
install(EXPORT VantorTargets NAMESPACE Vantor:: DESTINATION ${IU_PACKAGE_DIR}
    FILE VantorTargets.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VantorConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/VantorConfig.cmake
    INSTALL_DESTINATION ${IU_PACKAGE_DIR})
# Before 1.0 a minor version may change the binary interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VantorConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VantorConfig.cmake
    ${CMAKE_BINARY_DIR}/package/VantorConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/VantorChannelModule.cmake
    DESTINATION ${IU_PACKAGE_DIR})

# Libraries by name on ELF platforms; on Windows by their import library's file, which a link with
# -static (the runtime linked in, as modules are) still takes.
foreach(library vantor vantor_objects)
    if(WIN32)
        set(IU_PC_LIBS_${library}
            "\${libdir}/${CMAKE_IMPORT_LIBRARY_PREFIX}${library}${CMAKE_IMPORT_LIBRARY_SUFFIX}")
    else()
        set(IU_PC_LIBS_${library} "-L\${libdir} -l${library}")
    endif()
endforeach()
foreach(pc vantor vantor-objects)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_BINARY_DIR}/package/${pc}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/package/${pc}.pc DESTINATION lib/pkgconfig)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/vantor)
# The documentation beside it, laid out as in the source tree so that its links hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/vantor)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION share/doc/vantor/docs)
