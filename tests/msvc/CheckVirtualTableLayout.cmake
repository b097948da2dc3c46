# CheckVirtualTableLayout.cmake - Compiles the registry's installed header alone for the MSVC C++
# ABI with clang's layout dump and compares the registry's virtual table, slot by slot, with
# RegistrySlotsMsvc.txt.
#   cmake -DCOMPILER=clang++ -DSOURCE_DIR=<project root> -DEXPECTED=<file> -DWORK=<dir> -P <this>
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/UsesTheRegistry.cpp [[
#include "registry/Oru_InterfaceUnique.h"
Zem_List* Use(Oru_InterfaceUnique* registry) { return registry->GetReferenceLists(); }
]])
execute_process(
    COMMAND ${COMPILER} --target=x86_64-pc-windows-msvc -std=c++17 -c -o ${WORK}/UsesTheRegistry.obj
        -I${SOURCE_DIR}/module/include -I${SOURCE_DIR}/host/include -Xclang -fdump-vtable-layouts
        ${WORK}/UsesTheRegistry.cpp
    OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the header does not compile for the MSVC ABI:\n${errors}")
endif()

# The table as the dump lists it: index 0 is the type information, slot N is index N + 1.
string(REGEX MATCH "VFTable for 'DllInterface' in 'Zem_Channel' in 'Oru_InterfaceUnique' \\(([0-9]+) entries\\)\\.\n([^\n]+\n)+" block "${dump}")
if(NOT block)
    message(FATAL_ERROR "no virtual table of Oru_InterfaceUnique in the layout dump")
endif()
string(REPLACE "\n" ";" rows "${block}")
set(actual "")
foreach(row IN LISTS rows)
    if(row MATCHES "^ *([0-9]+) \\| .*::(~?[A-Za-z_0-9]+)\\(([^)]*)\\)")
        math(EXPR slot "${CMAKE_MATCH_1} - 1")
        list(APPEND actual "${slot} ${CMAKE_MATCH_2}(${CMAKE_MATCH_3})")
    endif()
endforeach()

file(STRINGS ${EXPECTED} expected REGEX "^[0-9]")
list(LENGTH expected expectedCount)
list(LENGTH actual actualCount)
set(failed FALSE)
if(NOT expectedCount EQUAL actualCount)
    message(SEND_ERROR "${actualCount} slots, ${expectedCount} expected")
    set(failed TRUE)
endif()
math(EXPR last "${expectedCount} - 1")
foreach(i RANGE ${last})
    list(GET expected ${i} want)
    if(i LESS actualCount)
        list(GET actual ${i} got)
    else()
        set(got "(none)")
    endif()
    if(NOT want STREQUAL got)
        message(SEND_ERROR "slot: expected '${want}', the header gives '${got}'")
        set(failed TRUE)
    endif()
endforeach()
if(NOT failed)
    message(STATUS "${actualCount} slots in the table's order")
endif()
