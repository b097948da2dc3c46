// VantorHostMorphTest.cpp - vantor-host morphing an instance whose class holds one interface at
// two positions, seen through the values the program reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "ProgramRun.h"
#include "TrailerFiles.h"

namespace {

// Writes a group whose class Tree holds the interface Length as both Trunk and Canopy, and a
// project with one instance of it, oak. A script run by vantor-host sets both values, morphs oak
// into the class it already has and reads the values back. The test then looks for the answers in
// the part of the output that follows the morph.
const char* const kApp = std::getenv("IU_APP_DIR");

TEST(VantorHostMorph, AMorphIntoItsOwnClassKeepsTheValuesOfEachPositionOfATwiceHeldInterface) {
    ASSERT_NE(kApp, nullptr) << "IU_APP_DIR names the built application directory";
    TempTree work;
    ASSERT_TRUE(work.Ok());
    // This one text serves as the group's Guid line, as the first half of each reference and, once
    // parsed, as the trailer, so the three agree.
    const std::string group = "{5E5E5E5E-0000-4000-8000-000000000001}";
    GUID guid{};
    ASSERT_TRUE(ParseGuidText(group, guid));
    std::string error;
    work.MakeDirectory("proj");
    ASSERT_TRUE(WriteDefinitionGroupFile(work.Path("proj/Trees.CGR"),
                                         "VantorGroup 1\nGuid " + group +
                                             "\nChannel Definition\n"
                                             "Channel Interface Length\n"
                                             "Guid = {5E5E5E5E-0000-4000-8000-0000000000A1}\n"
                                             "member.Metres = number 1\n"
                                             "Channel Class Tree\n"
                                             "Guid = {5E5E5E5E-0000-4000-8000-0000000000C1}\n"
                                             "interface.Trunk = " +
                                             group +
                                             "/{5E5E5E5E-0000-4000-8000-0000000000A1}\n"
                                             "interface.Canopy = " +
                                             group + "/{5E5E5E5E-0000-4000-8000-0000000000A1}\n",
                                         guid, error))
        << error;
    const std::string project =
        work.Write("proj/Garden.CGR",
                   "VantorGroup 1\nGuid {5E5E5E5E-0000-4000-8000-000000000002}\n"
                   "Channel ClassInstance oak\nClass = " +
                       group + "/{5E5E5E5E-0000-4000-8000-0000000000C1}\n");
    // 12 and 6.5 differ from each other and from the default of 1. A value that is lost, swapped
    // or copied to both positions therefore shows in the answers.
    const std::string script = work.Write("morph.vhs",
                                          "set oak Trunk.Metres 12\n"
                                          "set oak Canopy.Metres 6.5\n"
                                          "morph oak Tree\n"
                                          "get oak Trunk.Metres\n"
                                          "get oak Canopy.Metres\n");
    work.MakeDirectory("o");
    const std::string app = work.Path("built");
    ASSERT_TRUE(CopyBuiltApplication(app, error)) << error;
    const ProgramOutcome run = RunProgramToFiles(VANTOR_HOST, {app, project, "--script", script},
                                                 work.Path("o/out"), work.Path("o/err"));
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    // The answers of the two get commands, after the morph.
    const size_t morph = run.out.find("> morph oak Tree");
    // This must hold before the cut below, since substr throws when its start is npos.
    ASSERT_NE(morph, std::string::npos) << run.out;
    // The program echoes each command after "> ". Cutting at the echo of morph leaves only answers
    // given after it.
    const std::string after = run.out.substr(morph);
    // The pattern joins the echoed command to its answer, so the value must belong to this get.
    // The closing line break keeps 12 from matching 120 or 12.5.
    EXPECT_NE(after.find("> get oak Trunk.Metres\noak Trunk.Metres = 12\n"), std::string::npos)
        << run.out;
    EXPECT_NE(after.find("> get oak Canopy.Metres\noak Canopy.Metres = 6.5\n"), std::string::npos)
        << run.out;
}

}  // namespace
