// VantorScene.cpp - vantor-scene: writes a scene of many class instances as a ready application
// directory and project, for vantor-host and for seeing the module at scale.
//
// Exit codes: 0 written, 1 a file or directory could not be made, 2 usage error.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "HostFiles.h"
#include "ProgramPath.h"
#include "SceneFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& why) {
    std::cerr << "vantor-scene: " << why << "\n";
    return kExitFailure;
}

// The application directory this program belongs to: the parent of its bin/ folder.
std::string OwnApplicationDirectory() { return ApplicationDirectoryOf(RunningProgramPath()); }

// vantor-host beside this program, where there is a path to say so.
std::string HostProgram() {
    const std::string program = RunningProgramPath();
    if (program.empty()) return "vantor-host";
    const fs::path self(program);
    return (self.parent_path() / ("vantor-host" + self.extension().string())).string();
}

// A short script that shows the scene working in vantor-host.
std::string SceneScript(int instances) {
    const std::string first = scene::InstanceName(0);
    return "# scene.vhs - vantor-host on a scene of " + std::to_string(instances) +
           " class instances written by vantor-scene.\n"
           "#: The groups: the project, its SceneParts (Crate) and the host's SceneShapes (Box,\n"
           "#: Marker), copied into the project's Include directory as the project loaded.\n"
           "groups\n"
           "#: A reference to " +
           first +
           ", then a morph into Marker: same ID, reference valid.\n"
           "ref take " +
           first + "\nmorph " + first + " Marker\nref test " + first + " 0\nget " + first + "\n";
}

// Makes DIR/app (channels/ and lib/ copied from source, the host's definitions in Include/),
// DIR/project and DIR/scene.vhs. False with the reason in error.
bool WriteSceneDirectory(const fs::path& source, const fs::path& root, int instances,
                         std::string& error) {
    std::error_code failure;
    const fs::path application = root / "app";
    const fs::path project = root / "project";
    fs::create_directories(application / "Include", failure);
    if (!failure) fs::create_directories(project, failure);
    if (failure) {
        error = "cannot make the directories in " + root.string() + ": " + failure.message();
        return false;
    }
    for (const char* part : {"channels", "lib"}) {
        if (!fs::is_directory(source / part, failure)) continue;
        fs::copy(source / part, application / part, fs::copy_options::recursive, failure);
        if (failure) {
            error = "cannot copy " + (source / part).string() + ": " + failure.message();
            return false;
        }
    }
    if (!scene::WriteScene(scene::PathsOf(application.string(), project.string()), instances,
                           error)) {
        return false;
    }
    const std::string script = (root / "scene.vhs").string();
    if (!WriteFileReplacing(script, SceneScript(instances), error)) {
        error = script + ": " + error;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Writes a scene of INSTANCES class instances into DIR: an application directory\n"
        "DIR/app (the channel modules and libraries of an application, and the scene's\n"
        "host definitions in Include/), a project DIR/project (its definitions and the\n"
        "project group Scene.CGR) and DIR/scene.vhs, a short vantor-host script.",
        "vantor-scene"};
    int instances = 0;
    std::string directory;
    std::string from;
    app.add_option("INSTANCES", instances, "class instances, Box and Crate in turn")
        ->required()
        ->check(CLI::Range(1, scene::kMaxInstances));
    app.add_option("DIR", directory, "a directory that does not exist yet, or an empty one")
        ->required();
    app.add_option("--app-from", from,
                   "the application directory whose channels/ and lib/ are copied (default: "
                   "the one this program lies in)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }

    if (from.empty()) from = OwnApplicationDirectory();
    std::error_code failure;
    const fs::path source = fs::absolute(from, failure);
    if (failure || !fs::is_directory(source / "channels", failure)) {
        return Fail("no application directory with channel modules at " + from +
                    " (give one with --app-from)");
    }
    const fs::path root = fs::absolute(directory, failure);
    if (failure) return Fail("cannot use " + directory + ": " + failure.message());
    const bool rootWasThere = fs::exists(root, failure);
    if (rootWasThere && !(fs::is_directory(root, failure) && fs::is_empty(root, failure))) {
        return Fail(directory + " exists and is not an empty directory; nothing written");
    }
    // The outermost directory this run makes, so that a failure takes away all it made.
    fs::path made = root;
    while (!rootWasThere && made.has_parent_path() && made.parent_path() != made &&
           !fs::exists(made.parent_path(), failure)) {
        made = made.parent_path();
    }
    std::string error;
    if (!WriteSceneDirectory(source, root, instances, error)) {
        // The directory was empty or absent: it is left as it was found.
        std::error_code ignored;
        if (rootWasThere) {
            for (const fs::directory_entry& entry : fs::directory_iterator(root, ignored)) {
                fs::remove_all(entry.path(), ignored);
            }
        } else {
            fs::remove_all(made, ignored);
        }
        return Fail(error);
    }
    const std::string application = (root / "app").string();
    const scene::ScenePaths paths = scene::PathsOf(application, (root / "project").string());
    const std::string script = (root / "scene.vhs").string();
    std::cout << "A scene of " << instances << " class instances in " << root.string() << ":\n"
              << "  " << paths.shapes << "\n  " << paths.parts << "\n  " << paths.project << "\n  "
              << script << "\nRun it with:\n  " << HostProgram() << " " << application << " "
              << paths.project << " --script " << script << "\n";
    return 0;
}
