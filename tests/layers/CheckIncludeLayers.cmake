# CheckIncludeLayers.cmake - Fails when a target of the build includes a header it does not link,
# or (with -DCHECK=circles) when the project's files include each other in a circle.
#   cmake -DTARGETS=<file written by IncludeLayers.cmake> -DROOT=<project root> [-DCHECK=circles]
#         -P <this>
# The compiler already refuses a header that is on no include path of the target; what it lets
# through is a header reached past the target's own paths: by a "../" climb, by a folder of
# another target beside the including file, by the project root put on a target's path, or by a
# header of one target that includes what only the targets including it link (a part's header
# reaching a part beside or above it). Each quoted include of a target's sources and of the
# project headers they reach must name a file in the including file's own folder or below one of
# the target's include directories, which come from the target itself and the targets it links.
# A header of a target's header set is checked with that target's include directories, whoever
# includes it (nothing compiles a header-only target's headers on their own, so no compiler would
# refuse one); and an include that none of them reaches but another target's does names a header
# of a target that is not linked. A target that links one with a header set for its own code (a
# compiled target's private links, a header-only target's links) includes one of its headers.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/IncludeCircles.cmake)

file(STRINGS ${TARGETS} rows)
set(faults "")
set(checked 0)
set(edges "")  # FROM>TO>WHY, for the circles

# iu_find(NAME DIRS OUT): the file NAME names below one of DIRS, or "".
function(iu_find name dirs out)
    foreach(dir IN LISTS dirs)
        if(EXISTS ${dir}/${name} AND NOT IS_DIRECTORY ${dir}/${name})
            set(${out} ${dir}/${name} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# iu_resolve(FILE NAME DIRS OUT): the file a quoted include of FILE names with the include
# directories DIRS, or "" for a header outside the project (the platform's, or one generated in
# the build) or one none of DIRS reaches.
function(iu_resolve file name dirs out)
    get_filename_component(here ${file} DIRECTORY)
    if(EXISTS ${here}/${name} AND NOT IS_DIRECTORY ${here}/${name})
        set(${out} ${here}/${name} PARENT_SCOPE)
        return()
    endif()
    iu_find(${name} "${dirs}" found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every target's row, and which target's header set holds each header, first.
set(targets "")
set(project_dirs "")
foreach(row IN LISTS rows)
    # target|source dir|sources|include directories|headers|type|own links, lists separated by !
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 target)
    list(APPEND targets ${target})
    list(GET fields 1 source_dir_of_${target})
    list(GET fields 2 sources)
    list(GET fields 3 dirs)
    list(GET fields 4 headers)
    list(GET fields 5 type_of_${target})
    set(links "")
    list(LENGTH fields count)
    if(count GREATER 6)
        list(GET fields 6 links)
    endif()
    string(REPLACE "!" ";" links_of_${target} "${links}")
    string(REPLACE "!" ";" sources_of_${target} "${sources}")
    string(REPLACE "!" ";" dirs_of_${target} "${dirs}")
    string(REPLACE "!" ";" headers_of_${target} "${headers}")
    foreach(header IN LISTS headers_of_${target})
        string(MAKE_C_IDENTIFIER "${header}" key)
        set(owner_of_${key} ${target})
    endforeach()
    foreach(dir IN LISTS dirs_of_${target})
        if(dir MATCHES "^${ROOT}/" AND NOT dir IN_LIST project_dirs)
            list(APPEND project_dirs ${dir})
        endif()
    endforeach()
endforeach()

foreach(target IN LISTS targets)
    set(dirs "${dirs_of_${target}}")
    foreach(dir IN LISTS dirs)
        if(dir STREQUAL ROOT)
            string(APPEND faults "${target}: the project root is on its include path\n")
        endif()
    endforeach()
    set(queue "")
    foreach(source IN LISTS sources_of_${target} headers_of_${target})
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir_of_${target}}/${source})
        endif()
        if(source MATCHES "^${ROOT}/" AND EXISTS ${source} AND source MATCHES "\\.(cpp|h|inc)$")
            list(APPEND queue ${source})
        endif()
    endforeach()
    set(seen "")
    set(included "")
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
            if(header STREQUAL "")
                # Reached by no path of this target: a header of a target it does not link when
                # another target's path reaches it.
                iu_find(${name} "${project_dirs}" other)
                if(NOT other STREQUAL "")
                    string(MAKE_C_IDENTIFIER "${other}" key)
                    set(owner "${owner_of_${key}}")
                    if(owner STREQUAL "")
                        file(RELATIVE_PATH owner ${ROOT} ${other})
                    endif()
                    string(APPEND faults "${target}: ${shown} includes \"${name}\" of ${owner}, "
                        "which ${target} does not link\n")
                endif()
                continue()
            endif()
            if(NOT header MATCHES "^${ROOT}/")
                continue()
            endif()
            list(APPEND included ${header})
            # A header beside the including file belongs to that file's folder; one found there
            # in a subfolder belongs to whatever target owns that subfolder, so it counts only if
            # an include directory of this target reaches it too.
            get_filename_component(here ${file} DIRECTORY)
            if(name MATCHES "/" AND header STREQUAL "${here}/${name}")
                iu_find(${name} "${dirs}" reached)
                if(reached STREQUAL "")
                    string(APPEND faults
                        "${target}: ${shown} reaches \"${name}\" beside it, through no include path of its own\n")
                endif()
            endif()
            file(RELATIVE_PATH to ${ROOT} ${header})
            string(REGEX REPLACE "\\.[^./]*$" "" from_unit "${shown}")
            string(REGEX REPLACE "\\.[^./]*$" "" to_unit "${to}")
            list(APPEND edges "${from_unit}>${to_unit}>${shown} includes ${to}")
            # A header of another target's header set is checked with that target's paths.
            string(MAKE_C_IDENTIFIER "${header}" key)
            if("${owner_of_${key}}" STREQUAL "" OR "${owner_of_${key}}" STREQUAL "${target}")
                list(APPEND queue ${header})
            endif()
        endforeach()
    endwhile()
    # A header-only target without a header set only gathers include directories for others.
    set(links "${links_of_${target}}")
    if(type_of_${target} STREQUAL "INTERFACE_LIBRARY" AND "${headers_of_${target}}" STREQUAL "")
        set(links "")
    endif()
    foreach(link IN LISTS links)
        set(used FALSE)
        foreach(header IN LISTS headers_of_${link})
            if(header IN_LIST included)
                set(used TRUE)
                break()
            endif()
        endforeach()
        if(NOT used AND NOT "${headers_of_${link}}" STREQUAL "")
            string(APPEND faults "${target}: links ${link} but includes none of its headers\n")
        endif()
    endforeach()
endforeach()

if(CHECK STREQUAL "circles")
    list(REMOVE_DUPLICATES edges)
    iu_include_circles("${edges}" circles)
    if(circles)
        list(JOIN circles "\n" shown)
        message(FATAL_ERROR "files that include each other in a circle:\n${shown}")
    endif()
    message(STATUS "${checked} includes, no circle among the files they join")
    return()
endif()
if(faults)
    message(FATAL_ERROR "includes crossing a layer:\n${faults}")
endif()
list(LENGTH rows count)
message(STATUS "${count} targets, ${checked} includes, each through what its target links; "
    "every target with a header set that is linked is included")
