// BundledExample.cpp - Finding the bundled example from the program's location, and copying it
// into a scratch directory.
#include "BundledExample.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kExampleFolder[] = "example";
constexpr char kDemoScript[] = "share/vantor-host/demo.vhs";

bool IsDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

}  // namespace

std::string RunningProgramPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

bool FindBundledExample(const std::string& programPath, BundledExample& found, std::string& error) {
    if (programPath.empty()) {
        error = "the program cannot tell where it lies, so the bundled example cannot be found";
        return false;
    }
    const fs::path application = fs::path(programPath).parent_path().parent_path();
    if (!IsDirectory(application / "channels") || !IsDirectory(application / "Include")) {
        error = "no application directory (channels/ and Include/) at " + application.string();
        return false;
    }
    fs::path project = application / kExampleFolder;
    if (!IsDirectory(project)) project = application.parent_path() / kExampleFolder;
    if (!IsDirectory(project)) {
        error = "the bundled example project is neither in " +
                (application / kExampleFolder).string() + " nor beside it";
        return false;
    }
    found.applicationDirectory = application.string();
    found.projectDirectory = project.string();
    found.script = (application / kDemoScript).string();
    return true;
}

bool MakeScratchCopy(const BundledExample& bundled, ScratchCopy& copy, std::string& error) {
    std::error_code failure;
    const fs::path base = fs::temp_directory_path(failure);  // $TMPDIR, else the system's
    std::string pattern = (base / "vantor-host-XXXXXX").string();
    if (failure || mkdtemp(&pattern[0]) == nullptr) {
        error = "cannot make a scratch directory from " + pattern;
        return false;
    }
    const fs::path root = pattern;
    const fs::path application = root / "app";
    fs::create_directory(application, failure);
    if (!failure) {
        fs::create_directory_symlink(
            fs::absolute(fs::path(bundled.applicationDirectory) / "channels"),
            application / "channels", failure);
    }
    if (!failure) {
        fs::copy(fs::path(bundled.applicationDirectory) / "Include", application / "Include",
                 fs::copy_options::recursive, failure);
    }
    if (!failure) {
        fs::copy(bundled.projectDirectory, root / kExampleFolder, fs::copy_options::recursive,
                 failure);
    }
    if (failure) {
        error = "cannot copy the bundled example into " + root.string() + ": " + failure.message();
        RemoveScratch(root.string());
        return false;
    }
    copy.root = root.string();
    copy.applicationDirectory = application.string();
    copy.projectFile = (root / kExampleFolder / kBundledProjectFile).string();
    return true;
}

void RemoveScratch(const std::string& root) {
    if (root.empty()) return;
    std::error_code ignored;
    fs::remove_all(root, ignored);  // removes links themselves, not what they point to
}
