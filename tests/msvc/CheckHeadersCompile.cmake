# CheckHeadersCompile.cmake - Every public header a sibling module includes (the contract's and the
# registry's) compiles alone for the MSVC C++ ABI, where only the compiler's own C headers exist.
#   cmake -DCOMPILER=clang++ -DSOURCE_DIR=<project root> -DWORK=<dir> -P <this>
file(MAKE_DIRECTORY ${WORK})
file(GLOB contract RELATIVE ${SOURCE_DIR}/host/include ${SOURCE_DIR}/host/include/vantor/*.h)
set(headers ${contract} registry/Oru_InterfaceUnique.h registry/UniqueCombinationInstanceInfo.h
    module/ModuleExport.h)
foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${header}" name)
    file(WRITE ${WORK}/${name}.cpp "#include \"${header}\"\n")
    execute_process(
        COMMAND ${COMPILER} --target=x86_64-pc-windows-msvc -std=c++17 -fsyntax-only -Wall -Wextra
            -Werror -I${SOURCE_DIR}/module/include -I${SOURCE_DIR}/host/include ${WORK}/${name}.cpp
        ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "${header} does not compile alone for the MSVC ABI:\n${errors}")
    endif()
endforeach()
list(LENGTH headers count)
message(STATUS "${count} headers compile alone")
