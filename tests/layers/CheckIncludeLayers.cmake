# CheckIncludeLayers.cmake - Fails when a target of the build includes a header it does not link.
#   cmake -DTARGETS=<file written by IncludeLayers.cmake> -DROOT=<project root> -P <this>
# The compiler already refuses a header that is on no include path of the target; what it lets
# through is a header reached past the target's own paths: by a "../" climb, by a folder of
# another target beside the including file, or by the project root put on a target's path. Each
# quoted include of a target's sources (and of the project headers they reach) must name a file in
# the including file's own folder or below one of the target's include directories, which come
# from the target itself and the targets it links.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${TARGETS} rows)
set(faults "")
set(checked 0)

# Every include directory of the project's targets: a header that none of a header-only target's
# own directories reaches but one of these does is a project header it does not link (nothing
# compiles such a target's headers on their own, so no compiler would refuse it).
set(project_dirs "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 3 dirs)
    string(REPLACE "!" ";" dirs "${dirs}")
    foreach(dir IN LISTS dirs)
        if(dir MATCHES "^${ROOT}/")
            list(APPEND project_dirs ${dir})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES project_dirs)

# include_of(FILE DIRS OUT): the file a quoted include of FILE names with the include directories
# DIRS, or "" for a header outside the project (the platform's, or one generated in the build).
function(iu_resolve file name dirs out)
    get_filename_component(here ${file} DIRECTORY)
    if(EXISTS ${here}/${name} AND NOT IS_DIRECTORY ${here}/${name})
        set(${out} ${here}/${name} PARENT_SCOPE)
        return()
    endif()
    foreach(dir IN LISTS dirs)
        if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
            set(${out} ${dir}/${name} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

foreach(row IN LISTS rows)
    # target|source dir|sources separated by !|include directories separated by !|target type
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 target)
    list(GET fields 1 source_dir)
    list(GET fields 2 sources)
    list(GET fields 3 dirs)
    list(GET fields 4 type)
    string(REPLACE "!" ";" sources "${sources}")
    string(REPLACE "!" ";" dirs "${dirs}")
    foreach(dir IN LISTS dirs)
        if(dir STREQUAL ROOT)
            string(APPEND faults "${target}: the project root is on its include path\n")
        endif()
    endforeach()
    set(queue "")
    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir}/${source})
        endif()
        if(source MATCHES "^${ROOT}/" AND EXISTS ${source} AND source MATCHES "\\.(cpp|h|inc)$")
            list(APPEND queue ${source})
        endif()
    endforeach()
    set(seen "")
    while(queue)
        list(POP_FRONT queue file)
        if(file IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${file})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
            math(EXPR checked "${checked} + 1")
            file(RELATIVE_PATH shown ${ROOT} ${file})
            if(name MATCHES "(^|/)\\.\\.(/|$)")
                string(APPEND faults "${target}: ${shown} climbs out of its folder: \"${name}\"\n")
                continue()
            endif()
            iu_resolve(${file} ${name} "${dirs}" header)
            if(header STREQUAL "" AND type STREQUAL "INTERFACE_LIBRARY")
                iu_resolve(${file} ${name} "${project_dirs}" elsewhere)
                if(NOT elsewhere STREQUAL "")
                    string(APPEND faults
                        "${target}: ${shown} includes \"${name}\", which only a target it does not link has\n")
                endif()
            endif()
            if(header STREQUAL "" OR NOT header MATCHES "^${ROOT}/")
                continue()
            endif()
            # A header beside the including file belongs to that file's folder; one found there
            # in a subfolder belongs to whatever target owns that subfolder, so it counts only if
            # an include directory of this target reaches it too.
            get_filename_component(here ${file} DIRECTORY)
            if(name MATCHES "/" AND header STREQUAL "${here}/${name}")
                set(reached FALSE)
                foreach(dir IN LISTS dirs)
                    if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
                        set(reached TRUE)
                    endif()
                endforeach()
                if(NOT reached)
                    string(APPEND faults
                        "${target}: ${shown} reaches \"${name}\" beside it, through no include path of its own\n")
                endif()
            endif()
            list(APPEND queue ${header})
        endforeach()
    endwhile()
endforeach()

if(faults)
    message(FATAL_ERROR "includes crossing a layer:\n${faults}")
endif()
list(LENGTH rows count)
message(STATUS "${count} targets, ${checked} includes, each through what its target links")
