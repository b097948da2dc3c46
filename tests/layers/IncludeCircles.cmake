# IncludeCircles.cmake - Finds circles among the project's files through their includes.
# A header and the source of the same name in its folder are one unit (X.h declares what X.cpp
# defines), so a circle is also one that runs through a source: A.cpp includes B.h while B.cpp
# includes A.h, and neither header needs the other. Such units can be neither built nor
# understood one without the other.

# iu_include_circles(EDGES OUT): EDGES is a list of "FROM>TO>WHY" rows, FROM and TO the units (a
# file's project path without its extension), WHY what makes the arrow ("A.cpp includes B.h");
# OUT receives one line per circle found, naming every arrow of it. Each circle is reported once;
# units that only lead into a circle are not reported.
function(iu_include_circles edges out)
    set(units "")
    foreach(edge IN LISTS edges)
        string(REPLACE ">" ";" parts "${edge}")
        list(GET parts 0 from)
        list(GET parts 1 to)
        list(GET parts 2 why)
        if(from STREQUAL to)
            continue()
        endif()
        list(APPEND units ${from})
        list(APPEND next_${from} ${to})
        if(NOT DEFINED why_${from}+${to})
            set(why_${from}+${to} "${why}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES units)

    set(found "")
    set(remaining ${units})
    while(remaining)
        # A unit none of whose arrows ends at a remaining unit is on no circle: drop those until
        # every remaining unit has an arrow to another.
        while(TRUE)
            set(kept "")
            foreach(unit IN LISTS remaining)
                foreach(to IN LISTS next_${unit})
                    if(to IN_LIST remaining)
                        list(APPEND kept ${unit})
                        break()
                    endif()
                endforeach()
            endforeach()
            list(LENGTH kept kept_count)
            list(LENGTH remaining remaining_count)
            set(remaining ${kept})
            if(kept_count EQUAL remaining_count)
                break()
            endif()
        endwhile()
        if(NOT remaining)
            break()
        endif()
        # From any remaining unit, following an arrow that stays among them comes back to a unit
        # already passed: from there on is a circle.
        list(GET remaining 0 unit)
        set(path "")
        while(NOT unit IN_LIST path)
            list(APPEND path ${unit})
            foreach(to IN LISTS next_${unit})
                if(to IN_LIST remaining)
                    set(unit ${to})
                    break()
                endif()
            endforeach()
        endwhile()
        list(FIND path ${unit} start)
        list(SUBLIST path ${start} -1 circle)
        list(APPEND circle ${unit})
        set(line "")
        set(previous "")
        foreach(step IN LISTS circle)
            if(previous)
                string(APPEND line "${why_${previous}+${step}}; ")
            endif()
            set(previous ${step})
        endforeach()
        string(REGEX REPLACE "; $" "" line "${line}")
        list(APPEND found "${line}")
        # Its units are reported: the rest is searched without them.
        list(REMOVE_ITEM remaining ${circle})
    endwhile()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()
