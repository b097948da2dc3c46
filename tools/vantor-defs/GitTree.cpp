// GitTree.cpp - git rev-parse names the commit, git ls-tree lists its blobs under the path,
// git cat-file gives each one; git runs without a shell, the revision after --end-of-options.
#include "GitTree.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "DefsPlatform.h"
#include "HostFiles.h"

namespace fs = std::filesystem;

namespace {

bool Git(const std::vector<std::string>& arguments, std::string& output, int& status,
         std::string& error) {
    std::vector<std::string> command{"git"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!RunProgram(command, output, status, error)) {
        error = "cannot run git: " + error;
        return false;
    }
    return true;
}

}  // namespace

bool ExtractGitTree(const std::string& revision, const std::string& path,
                    const std::string& directory, bool& unknownRevision, std::string& error) {
    unknownRevision = false;
    std::string output;
    int status = 0;
    if (!Git({"rev-parse", "--verify", "--quiet", "--end-of-options", revision + "^{commit}"},
             output, status, error)) {
        return false;
    }
    if (status != 0) {
        unknownRevision = true;
        error = "git knows no commit " + revision;
        return false;
    }
    const std::string commit = output.substr(0, output.find('\n'));
    // Paths come back relative to the current directory, as path is given.
    if (!Git({"ls-tree", "-r", "-z", commit, "--", path}, output, status, error)) return false;
    if (status != 0) {
        error = "git ls-tree failed for " + path;
        return false;
    }
    std::error_code failure;
    const fs::path base = fs::absolute(path, failure).lexically_normal();
    const bool pathIsFile = fs::is_regular_file(path, failure);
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
        if (!HasExtension(file, "CGR")) continue;
        const std::size_t objectAt = entry.rfind(' ', tab) + 1;
        const std::string object = entry.substr(objectAt, tab - objectAt);
        const fs::path relative =
            pathIsFile ? fs::path(file).filename()
                       : fs::absolute(file, failure).lexically_normal().lexically_relative(base);
        if (relative.empty() || *relative.begin() == "..") continue;
        std::string bytes;
        if (!Git({"cat-file", "blob", object}, bytes, status, error)) return false;
        if (status != 0) {
            error = "git cat-file failed for " + file;
            return false;
        }
        const fs::path target = fs::path(directory) / relative;
        fs::create_directories(target.parent_path(), failure);
        if (!WriteFileReplacing(target.string(), bytes, error)) return false;
    }
    return true;
}
