// ScratchDirectory.cpp - The scratch directory's place in the system's temporary directory, the
// same on every system.
#include "ScratchDirectory.h"

#include <filesystem>
#include <system_error>

bool MakeTemporaryScratchDirectory(const std::string& prefix, std::string& made,
                                   std::string& error) {
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    if (failure) {
        error = failure.message();
        return false;
    }
    return MakeScratchDirectory(base.string(), prefix, made, error);
}
