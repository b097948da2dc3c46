# iu_one_wine_server_per_run(): under Wine (IU_WINE_RUN, set by the Windows toolchains), one Wine
# server for the whole ctest run, started before the first program (test discovery included) and
# ended after the last: one that ends whenever no program is left would make a program starting
# just then fail. A server that cannot start fails the run.
function(iu_one_wine_server_per_run)
    if(NOT IU_WINE_RUN)
        return()
    endif()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake CONTENT [[
set(CTEST_CUSTOM_PRE_TEST "\"@IU_WINE_RUN@\" --prefix \"@IU_WINE_PREFIX@\" --server start")
set(CTEST_CUSTOM_POST_TEST "\"@IU_WINE_RUN@\" --prefix \"@IU_WINE_PREFIX@\" --server stop")
]] @ONLY)
endfunction()
