# CheckModuleBinary.cmake - The MSVC-ABI module DLL exports GetType, InitDLL and the registry class
# under MSVC names only (none of the Itanium ABI's _Z names), and imports only the system's DLLs and
# the engine library.
#   cmake -DREADOBJ=llvm-readobj -DMODULE=<dll> -DENGINE=<engine dll name> -P <this>
execute_process(COMMAND ${READOBJ} --coff-exports ${MODULE} OUTPUT_VARIABLE exports
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read the exports of ${MODULE}")
endif()
string(REGEX MATCHALL "Name: [^\n]+" names "${exports}")
set(classNames 0)
foreach(entry IN LISTS names)
    string(REGEX REPLACE "^Name: " "" name "${entry}")
    if(name MATCHES "^_Z")
        message(SEND_ERROR "an Itanium-ABI name is exported: ${name}")
    elseif(name MATCHES "^\\?.*Oru_InterfaceUnique@@")
        math(EXPR classNames "${classNames} + 1")
    elseif(NOT name MATCHES "^(GetType|InitDLL)$")
        message(SEND_ERROR "exported beside the class and the entry points: ${name}")
    endif()
endforeach()
foreach(wanted "Name: GetType\n" "Name: InitDLL\n" "Name: ??_7Oru_InterfaceUnique@@6B@\n")
    string(FIND "${exports}" "${wanted}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "not exported: ${wanted}")
    endif()
endforeach()

execute_process(COMMAND ${READOBJ} --coff-imports ${MODULE} OUTPUT_VARIABLE imports)
string(REGEX MATCHALL "Name: [^\n]+\\.dll" libraries "${imports}")
foreach(entry IN LISTS libraries)
    string(REGEX REPLACE "^Name: " "" library "${entry}")
    string(TOLOWER "${library}" lower)
    if(NOT lower MATCHES "^(kernel32|ucrtbase|api-ms-win-crt-.*|vcruntime140)\\.dll$" AND
       NOT lower STREQUAL "${ENGINE}")
        message(SEND_ERROR "imports ${library}")
    endif()
endforeach()
message(STATUS "${classNames} names of Oru_InterfaceUnique, GetType and InitDLL exported; imports: ${libraries}")
