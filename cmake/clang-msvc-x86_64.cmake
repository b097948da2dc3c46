# clang-msvc-x86_64.cmake - Toolchain: 64-bit Windows in the MSVC C++ ABI, with clang and lld-link.
# Nothing of Microsoft's is used: only the compiler's own C headers exist, no C or C++ library is
# linked by default, and the import libraries of the system DLLs are made in the build from .def
# files (host/msvc/runtime/). Programs built with it run here through tools/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(IU_MSVC_ABI ON)

find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
find_program(CMAKE_LINKER NAMES lld-link REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar REQUIRED)
find_program(IU_DLLTOOL NAMES llvm-dlltool REQUIRED)
find_program(IU_READOBJ NAMES llvm-readobj REQUIRED)

# The compiler checks build a static library: a program cannot link before the build made its
# import libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No default libraries and no runtime library selection: every target links what it names.
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries every program links: none here")
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Xlinker /nodefaultlib")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Xlinker /nodefaultlib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Xlinker /nodefaultlib")

# Every program runs under Wine, in a Wine prefix of its own inside the build tree.
get_filename_component(IU_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run" ABSOLUTE)
set(IU_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR "${IU_WINE_RUN};--prefix;${IU_WINE_PREFIX}")
