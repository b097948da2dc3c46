// BundledExample.cpp - Finding the bundled example from the program's location, and copying it
// into a scratch directory.
#include "BundledExample.h"

#include <filesystem>
#include <system_error>

#include "HostPlatform.h"
#include "ProgramPath.h"
#include "ScratchDirectory.h"

namespace fs = std::filesystem;

namespace {

// Names the project's folder both where the example is looked for and in the scratch copy.
constexpr char kExampleFolder[] = "example";
constexpr char kScratchPrefix[] = "vantor-host-";

// The demo script, relative to the application directory.
fs::path DemoScript() { return fs::path("share") / "vantor-host" / "demo.vhs"; }

// A path that cannot be examined counts as no directory, without an exception.
bool IsDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

}  // namespace

bool FindBundledExample(const std::string& programPath, BundledExample& found, std::string& error) {
    if (programPath.empty()) {
        error = "the program cannot tell where it lies, so the bundled example cannot be found";
        return false;
    }
    const fs::path application = ApplicationDirectoryOf(programPath);
    // Both folders are asked for, as MakeScratchCopy takes its modules and its definitions from
    // them.
    if (!IsDirectory(application / "channels") || !IsDirectory(application / "Include")) {
        error = "no application directory (channels/ and Include/) at " + application.string();
        return false;
    }
    fs::path project = application / kExampleFolder;
    // For an application in /opt/app, /opt/app/example is tried first and /opt/example only if
    // that is no directory.
    if (!IsDirectory(project)) project = application.parent_path() / kExampleFolder;
    if (!IsDirectory(project)) {
        error = "the bundled example project is neither in " +
                (application / kExampleFolder).string() + " nor beside it";
        return false;
    }
    // found is filled after the last check, so a failure leaves it as it was. The script's path is
    // composed without looking whether the file exists.
    found.applicationDirectory = application.string();
    found.projectDirectory = project.string();
    found.script = (application / DemoScript()).string();
    return true;
}

bool MakeScratchCopy(const BundledExample& bundled, ScratchCopy& copy, std::string& error) {
    std::error_code failure;
    const fs::path base = fs::temp_directory_path(failure);
    if (failure) {
        error =
            "cannot make a scratch directory: no temporary directory (" + failure.message() + ")";
        return false;
    }
    std::string made;
    if (!MakeScratchDirectory(base.string(), kScratchPrefix, made, error)) {
        // error is read here as the inner reason and then replaced by the longer message around
        // it.
        error = "cannot make a scratch directory in " + base.string() + ": " + error;
        return false;
    }
    const fs::path root = made;
    const fs::path application = root / "app";
    fs::create_directory(application, failure);
    // Each step runs only if the one before succeeded; otherwise a later success would clear the
    // code and hide the first failure.
    if (!failure) {
        ShareForReading((fs::path(bundled.applicationDirectory) / "channels").string(),
                        (application / "channels").string(), failure);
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
        // The message is composed before the cleanup, and the cleanup's own error goes to a
        // separate string, so the caller learns why the copy failed.
        error = "cannot copy the bundled example into " + root.string() + ": " + failure.message();
        std::string ignored;
        RemoveScratch(root.string(), ignored);
        return false;
    }
    // These paths lead into the scratch tree, not to the bundled originals, so what is written
    // through them stays there.
    copy.root = root.string();
    copy.applicationDirectory = application.string();
    copy.projectFile = (root / kExampleFolder / kBundledProjectFile).string();
    return true;
}

bool RemoveScratch(const std::string& root, std::string& error) {
    // An empty root means no scratch directory was made, which counts as success.
    if (root.empty()) return true;
    std::error_code failure;
    fs::remove_all(root, failure);  // removes links themselves, not what they point to
    if (failure) error = failure.message();
    return !failure;
}
