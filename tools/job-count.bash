# Sourced by every build and check script: the number of jobs they run at once, IU_JOBS (default
# every core), so that a shared machine can be spared. It is handed to cmake --build and ctest
# through their own variables and used for valgrind and the fuzzers.
IU_JOBS="${IU_JOBS:-$(nproc)}"
if ! [[ "$IU_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "${0##*/}: IU_JOBS must be a whole number of at least 1, not '$IU_JOBS'" >&2
    exit 2
fi
export IU_JOBS CMAKE_BUILD_PARALLEL_LEVEL="$IU_JOBS" CTEST_PARALLEL_LEVEL="$IU_JOBS"
