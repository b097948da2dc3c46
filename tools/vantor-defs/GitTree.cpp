// GitTree.cpp - git rev-parse names the commit, git ls-tree lists its blobs under the path,
// git cat-file gives each one; git runs without a shell, the revision after --end-of-options.
#include "GitTree.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "DefsPlatform.h"
#include "HostFiles.h"
#include "vantor/DefinitionTrailer.h"

namespace fs = std::filesystem;

namespace {

// git run in directory, whatever the current directory is.
bool Git(const std::string& directory, const std::vector<std::string>& arguments,
         std::string& output, int& status, std::string& error) {
    std::vector<std::string> command{"git", "-C", directory};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!RunProgram(command, output, status, error)) {
        error = "cannot run git: " + error;
        return false;
    }
    return true;
}

}  // namespace

bool ExtractGitTree(const std::string& revision, const std::string& path, const std::string& target,
                    bool& unknownRevision, std::string& error) {
    unknownRevision = false;
    std::error_code failure;
    const bool pathIsFile = fs::is_regular_file(path, failure);
    // git runs in the directory of path, so that it finds path's repository from anywhere.
    const fs::path absolute = fs::absolute(path, failure).lexically_normal();
    const std::string directory = (pathIsFile ? absolute.parent_path() : absolute).string();
    const std::string pathspec = pathIsFile ? absolute.filename().string() : ".";
    std::string output;
    int status = 0;
    if (!Git(directory,
             {"rev-parse", "--verify", "--quiet", "--end-of-options", revision + "^{commit}"},
             output, status, error)) {
        return false;
    }
    if (status != 0) {
        unknownRevision = true;
        error = "git knows no commit " + revision + " for " + path;
        return false;
    }
    const std::string commit = output.substr(0, output.find('\n'));
    // Paths come back relative to that directory.
    if (!Git(directory, {"ls-tree", "-r", "-z", commit, "--", pathspec}, output, status, error)) {
        return false;
    }
    if (status != 0) {
        error = "git ls-tree failed for " + path;
        return false;
    }
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\0', start);
        if (end == std::string::npos) end = output.size();
        const std::string entry = output.substr(start, end - start);
        start = end + 1;
        // "MODE TYPE OBJECT\tPATH"; links (mode 120000) and submodules are not group files.
        const std::size_t tab = entry.find('\t');
        const bool regularFile =
            entry.compare(0, 7, "100644 ") == 0 || entry.compare(0, 7, "100755 ") == 0;
        if (tab == std::string::npos || !regularFile) {
            continue;
        }
        const std::string file = entry.substr(tab + 1);
        if (!HasExtension(file, kGroupFileExtension)) continue;
        const std::size_t objectAt = entry.rfind(' ', tab) + 1;
        const std::string object = entry.substr(objectAt, tab - objectAt);
        const fs::path relative = fs::path(file).lexically_normal();
        if (relative.empty() || *relative.begin() == ".." || relative.is_absolute()) continue;
        std::string bytes;
        if (!Git(directory, {"cat-file", "blob", object}, bytes, status, error)) return false;
        if (status != 0) {
            error = "git cat-file failed for " + file;
            return false;
        }
        const fs::path written = fs::path(target) / relative;
        fs::create_directories(written.parent_path(), failure);
        if (!WriteFileReplacing(written.string(), bytes, error)) return false;
    }
    return true;
}
