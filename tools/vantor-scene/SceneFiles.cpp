// SceneFiles.cpp - The scene's group files: two stamped definition groups and a project of
// alternating Box and Crate instances.
#include "SceneFiles.h"

#include "GuidText.h"
#include "HostFiles.h"
#include "TrailerFiles.h"

namespace scene {

namespace {

// The groups and items of a scene, fixed so that every scene names the same definitions.
const char kShapesGroup[] = "{199F4AB7-2BBA-4BEC-8D60-0DD642288394}";
const char kPartsGroup[] = "{DD39F838-4BC0-451D-8A38-C581BAE74B16}";
const char kProjectGroup[] = "{5CB9D22C-8EC4-480D-8238-665DBFE55DFB}";
const char kShape[] = "{23044054-E007-4168-9D22-5541CDFA123E}";
const char kPosition[] = "{0D128429-9F00-48BA-AF3E-AEDF5F595672}";
const char kColour[] = "{60647FDA-0F2F-461B-B782-A39F37D7BEAC}";
const char kTag[] = "{62900119-25E0-45AF-BD57-F6E3089A0F0E}";
const char kBox[] = "{5F7D8197-9D4C-43C6-AF0D-7AA769C81473}";
const char kMarker[] = "{A17E0DE2-5AE3-4D19-900D-8B0861A3C404}";
const char kCrate[] = "{5F1E3874-3C4A-41A3-8B06-E3DBEA34280C}";

// Only the fixed constants above are passed in, so the parse result is not handed on. The same
// constants go into the file texts, which keeps the GUID structs and the written definitions in
// step.
GUID Guid(const char* text) {
    GUID guid{};
    ParseGuidText(text, guid);
    return guid;
}

ClassDef Def(const char* group, const char* item) { return ClassDef{Guid(group), Guid(item)}; }

// Joins the constants as text, without a round trip through GUID, for the interface lines of a
// class and the Class line of an instance.
std::string Identity(const char* group, const char* item) {
    return std::string(group) + "/" + item;
}

// ProjectText sets Shape.Area, Position.X and Colour.Hue by name, so renaming an interface or
// member here means changing the value lines there too.
std::string ShapesText() {
    const std::string shape = Identity(kShapesGroup, kShape);
    const std::string position = Identity(kShapesGroup, kPosition);
    return std::string("# SceneShapes.CGR - The scene's interfaces and two of its classes.\n") +
           "VantorGroup 1\nGuid " + kShapesGroup + "\n\nChannel Definition\n\n" +
           "Channel Interface Shape\nGuid = " + kShape +
           "\nmember.Area = number 1\nmember.Label = text plain\n\n" +
           "Channel Interface Position\nGuid = " + kPosition +
           "\nmember.X = number 0\nmember.Y = number 0\n\n" +  //
           "Channel Interface Colour\nGuid = " + kColour +
           "\nmember.Hue = number 0\nmember.Name = text white\n\n" +  //
           "Channel Class Box\nGuid = " + kBox + "\ninterface.Shape = " + shape +
           "\ninterface.Position = " + position +
           "\ninterface.Colour = " + Identity(kShapesGroup, kColour) + "\n\n" +
           "Channel Class Marker\nGuid = " + kMarker + "\ninterface.Shape = " + shape +
           "\ninterface.Position = " + position + "\n";
}

// Crate takes Shape and Position by the shapes group's identities and only Tag from its own group.
// That makes them the very interfaces Box and Marker use, not copies with equal names.
std::string PartsText() {
    return std::string("# SceneParts.CGR - The scene's crates, made of the shapes' interfaces.\n") +
           "VantorGroup 1\nGuid " + kPartsGroup + "\n\nChannel Definition\n\n" +
           "Channel Interface Tag\nGuid = " + kTag +
           "\nmember.Text = text none\nmember.Weight = number 0\n\n" +  //
           "Channel Class Crate\nGuid = " + kCrate +
           "\ninterface.Shape = " + Identity(kShapesGroup, kShape) +
           "\ninterface.Position = " + Identity(kShapesGroup, kPosition) +
           "\ninterface.Tag = " + Identity(kPartsGroup, kTag) + "\n";
}

// Builds the whole project in memory. Zero instances leave just the header and the group's GUID.
std::string ProjectText(int instances) {
    const std::string box = "Class = " + Identity(kShapesGroup, kBox) + "\n";
    const std::string crate = "Class = " + Identity(kPartsGroup, kCrate) + "\n";
    std::string text = "# Scene.CGR - " + std::to_string(instances) +
                       " class instances, Box and Crate in turn.\nVantorGroup 1\nGuid " +
                       kProjectGroup + "\n";
    // 190 bytes per instance is an estimate that saves repeated regrowth: box-0 takes 183, and
    // longer indices take more. The string still grows if the estimate falls short.
    text.reserve(text.size() + static_cast<size_t>(instances) * 190);
    for (int i = 0; i < instances; ++i) {
        const std::string number = std::to_string(i);
        text += "\nChannel ClassInstance " + InstanceName(i) + "\n";
        // The parity test must agree with InstanceName, or a crate's name would land on a Box.
        text += i % 2 == 0 ? box : crate;
        text += "value.Shape.Area = " + number + ".5\nvalue.Position.X = " + number + "\n";
        // Colour belongs to Box alone and Tag to Crate alone, so the last value follows the class.
        // Instance 3 is crate-3 with Area 3.5, X 3 and Tag.Text "part 3".
        text += i % 2 == 0 ? "value.Colour.Hue = 0.25\n" : "value.Tag.Text = part " + number + "\n";
    }
    return text;
}

}  // namespace

ScenePaths PathsOf(const std::string& applicationDirectory, const std::string& projectDirectory) {
    return ScenePaths{JoinPath(JoinPath(applicationDirectory, "Include"), "SceneShapes.CGR"),
                      JoinPath(projectDirectory, "SceneParts.CGR"),
                      JoinPath(projectDirectory, "Scene.CGR")};
}

ClassDef BoxClass() { return Def(kShapesGroup, kBox); }
GUID ProjectGroupGuid() { return Guid(kProjectGroup); }
ClassDef CrateClass() { return Def(kPartsGroup, kCrate); }
ClassDef MarkerClass() { return Def(kShapesGroup, kMarker); }

std::string ClassText(const ClassDef& def) {
    return FormatGuidText(def.groupGuid) + "/" + FormatGuidText(def.itemGuid);
}

std::string InstanceName(int index) {
    return (index % 2 == 0 ? "box-" : "crate-") + std::to_string(index);
}

// The last digit must equal the parity of the tens: 0, 11, 20 and 31 match. The switch between
// digits 0 and 1 is what alternates even Boxes with odd Crates.
bool MorphedInScene(int index) { return index % 10 == (index / 10) % 2; }

int MorphedCount(int instances) {
    int morphed = 0;
    // Each true adds 1. Counting one by one gets a partial last run right: 11 instances give 1, 12
    // give 2.
    for (int i = 0; i < instances; ++i) morphed += MorphedInScene(i);
    return morphed;
}

// Stops at the first failure and leaves files already written in place; the command-line program
// clears them away itself.
bool WriteScene(const ScenePaths& paths, int instances, std::string& error) {
    if (instances < 0 || instances > kMaxInstances) {
        error = "a scene holds 0 to " + std::to_string(kMaxInstances) + " instances";
        return false;
    }
    // Kept apart from error so that each message can start with the path that failed.
    std::string why;
    // The GUID passed for the stamp comes from the same constant as the Guid line inside the text.
    if (!WriteDefinitionGroupFile(paths.shapes, ShapesText(), Guid(kShapesGroup), why)) {
        error = paths.shapes + ": " + why;
        return false;
    }
    if (!WriteDefinitionGroupFile(paths.parts, PartsText(), Guid(kPartsGroup), why)) {
        error = paths.parts + ": " + why;
        return false;
    }
    if (!WriteFileReplacing(paths.project, ProjectText(instances), why)) {
        error = paths.project + ": " + why;
        return false;
    }
    return true;
}

}  // namespace scene
