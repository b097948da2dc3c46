// SceneFiles.h - A scene of many class instances as group files: the definitions of two groups
// (one in the application's Include tree, one in the project), and a project group of instances.
#pragma once

#include <string>

#include "vantor/Guid.h"

namespace scene {

// The most instances a scene holds: the project file stays below about 200 MB.
inline constexpr int kMaxInstances = 1000000;

// Where a scene's files lie, given the application directory and the project directory.
struct ScenePaths {
    std::string shapes;   // <app>/Include/SceneShapes.CGR: interfaces Shape, Position, Colour;
                          // classes Box and Marker
    std::string parts;    // <project>/SceneParts.CGR: interface Tag; class Crate
    std::string project;  // <project>/Scene.CGR: the instances (no trailer)
};
ScenePaths PathsOf(const std::string& applicationDirectory, const std::string& projectDirectory);

// The identities of the scene's classes. Box is Shape, Position and Colour; Crate is Shape,
// Position and Tag; Marker is Shape and Position, two interfaces shared with either.
ClassDef BoxClass();
ClassDef CrateClass();
ClassDef MarkerClass();
// The GUID of the project group Scene.CGR.
GUID ProjectGroupGuid();
// "{group}/{item}" of a class, as vantor-host's commands take it.
std::string ClassText(const ClassDef& def);

// Instance i of a scene: "box-<i>" (a Box) for even i, "crate-<i>" (a Crate) for odd i.
std::string InstanceName(int index);
// True for the tenth of the instances that a scene morphs into Marker: in each run of ten
// instances one, alternately a Box and a Crate.
bool MorphedInScene(int index);
// How many of a scene's instances it morphs.
int MorphedCount(int instances);

// Writes the three files (the two definition files stamped with their trailers), each replacing
// any file of that name whole. The directories must exist. False with the reason in error.
bool WriteScene(const ScenePaths& paths, int instances, std::string& error);

}  // namespace scene
