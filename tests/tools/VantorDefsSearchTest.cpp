// VantorDefsSearchTest.cpp - vantor-defs which and graph against what vantor-host loads: on a
// copy of the bundled example, and on a tree with shadowed and out-of-reach files; the graph of
// the example rendered by Graphviz's dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GuidText.h"
#include "TrailerFiles.h"
#include "VantorHostFixture.h"

namespace fs = std::filesystem;

namespace {

// text as a DOT string holds it: each backslash doubled.
std::string InDot(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

class VantorDefsSearch : public VantorHost {
protected:
    ProgramOutcome Defs(const std::vector<std::string>& arguments) {
        return RunProgramToFiles(VANTOR_DEFS, arguments, work.Path("o/defs-out"),
                                 work.Path("o/defs-err"));
    }

    // The application (the built modules, and the built Include tree copied) and a copy of the
    // bundled example project, both the test's own.
    void CopyExample() {
        app = OwnApplication(kApp + "/channels");
        std::error_code failure;
        fs::copy(kApp + "/Include", work.Path("app/Include"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
        ASSERT_FALSE(failure) << failure.message();
        fs::copy(IU_EXAMPLE_DIR, work.Path("project"), fs::copy_options::recursive, failure);
        ASSERT_FALSE(failure) << failure.message();
        project = work.Path("project/Workshop.CGR");
    }

    // What which says the module loads for item: a path, "nothing", or "" when it says nothing.
    std::string WhichLoads(const std::string& item, std::string* kind = nullptr) {
        const ProgramOutcome run = Defs({"which", app, project, item});
        EXPECT_EQ(run.exitCode, 0) << item << "\n" << run.err;
        std::smatch found;
        if (kind != nullptr &&
            std::regex_search(run.out, found, std::regex("^(interface|class) "))) {
            *kind = found[1];
        }
        if (!std::regex_search(run.out, found, std::regex("\n  loads: ([^\n]*)\n"))) {
            ADD_FAILURE() << run.out;
            return "";
        }
        return found[1];
    }

    // What vantor-host answers to "load KIND ITEM" for each (kind, item): the file each came
    // from, "nothing" when not found; <app> and <project> written out.
    std::vector<std::string> HostLoads(
        const std::vector<std::pair<std::string, std::string>>& items) {
        std::string script;
        for (const auto& [kind, item] : items) script += "load " + kind + " " + item + "\n";
        const ProgramOutcome run = Run({app, project, "--script", Script("loads.vhs", script)});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::smatch found;
        std::string appShown;
        std::string projectShown;
        if (std::regex_search(run.out, found, std::regex("<app> +([^\n]+)\n"))) appShown = found[1];
        if (std::regex_search(run.out, found, std::regex("<project> +([^\n]+)\n"))) {
            projectShown = found[1];
        }
        std::vector<std::string> loads;
        const std::regex answer(
            "> load [^\n]*\n(?:interface|class) [^\n]*?(?:from (\\S+)|(not found))(?=\n)");
        for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), answer);
             it != std::sregex_iterator(); ++it) {
            std::string file = (*it)[1].matched ? (*it)[1].str() : "nothing";
            for (const auto& [shorthand, full] :
                 {std::pair<std::string, std::string>{"<project>", projectShown},
                  {"<app>", appShown}}) {
                if (file.rfind(shorthand, 0) == 0) file = full + file.substr(shorthand.size());
            }
            loads.push_back(file);
        }
        EXPECT_EQ(loads.size(), items.size()) << run.out;
        return loads;
    }

    std::string app;
    std::string project;
};

TEST_F(VantorDefsSearch, WhichAgreesWithWhatVantorHostLoadsOnTheBundledExample) {
    CopyExample();
    std::vector<std::pair<std::string, std::string>> items;
    std::vector<std::string> said;
    // Found in the project, copied from the host tree (a subdirectory of it too), loaded at start.
    for (const char* name : {"Crate", "Label", "Lamp", "Glow", "Table", "Stool", "Shape",
                             "Position", "Colour", "Vase", "Finish"}) {
        std::string kind;
        said.push_back(WhichLoads(name, &kind));
        items.emplace_back(kind, name);
    }
    // docs/GROUP_FILES.md shows the answer for Table, on an application and a project of its own,
    // before anything was copied.
    const std::string page = ReadAll(std::string(IU_SOURCE_DIR) + "/docs/GROUP_FILES.md");
    std::smatch block;
    ASSERT_TRUE(std::regex_search(page, block, std::regex("```text\n(class Table [^`]*)```")));
    std::string answer = Defs({"which", app, project, "Table"}).out;
    answer = std::regex_replace(answer, std::regex("created [0-9T:.-]+Z"),
                                "created 2026-05-04T09:12:40.1000000Z");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{work.Path("project"), "/projects/game"},
          {work.Path("app"), "/apps/game"}}) {
        for (size_t at = answer.find(from); at != std::string::npos; at = answer.find(from, at)) {
            answer.replace(at, from.size(), to);
        }
    }
    std::replace(answer.begin(), answer.end(), '\\', '/');  // the page writes '/' alone
    EXPECT_EQ(UnixLines(answer), block[1].str()) << "docs and program differ";
    const std::vector<std::string> loaded = HostLoads(items);
    ASSERT_EQ(loaded.size(), said.size());
    for (size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(fs::path(said[i]).lexically_normal(), fs::path(loaded[i]).lexically_normal())
            << items[i].second;
    }
    EXPECT_EQ(said[0], work.Path("project/Parts.CGR"));

    EXPECT_EQ(said[4], work.Path("project/Include/Furniture.CGR")) << "copied from the host tree";
}

TEST_F(VantorDefsSearch, WhichAgreesWithVantorHostOnShadowedAndOutOfReachFiles) {
    app = OwnApplication(kApp + "/channels");
    const std::string x = "{7D100000-0000-4000-8000-000000000001}";
    const std::string y = "{7D200000-0000-4000-8000-000000000001}";
    const std::string thing = "{7D100000-0000-4000-8000-0000000000A1}";
    // Registry lookups go by item GUID: a missing item needs one of its own.
    const std::string kMissing = "{7D900000-0000-4000-8000-0000000000A9}";
    auto group = [](const std::string& guid, const std::string& name, const std::string& item,
                    const std::string& where) {
        return "VantorGroup 1\nGuid " + guid + "\nChannel Definition\nChannel Interface " + name +
               "\nGuid = " + item + "\nmember.Where = text " + where + "\n";
    };
    std::string error;
    auto stamp = [&](const std::string& path, const std::string& text, const std::string& guid) {
        GUID parsed{};
        ASSERT_TRUE(ParseGuidText(guid, parsed));
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(WriteDefinitionGroupFile(path, text, parsed, error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    // Created first: the host's file of X, and (where the system takes such paths) a project
    // file of X too deep to be scanned; each would win by its creation time if reached.
    stamp(work.Path("app/Include/Host.CGR"), group(x, "Thing", thing, "host"), x);
    const std::string root = work.Path("proj");
    bool deep = false;
#if !defined(_WIN32)
    const std::string hidden =
        JoinPath(JoinPath(root, std::string(256 - root.size() - 1, 'd')), "Early.CGR");
    stamp(hidden, group(x, "Thing", thing, "deep"), x);
    deep = fs::exists(hidden);
#endif
    stamp(work.Path("proj/sub/A.CGR"), group(x, "Thing", thing, "a"), x);
    stamp(work.Path("proj/B.CGR"), group(x, "Thing", thing, "b"), x);
    stamp(work.Path("app/Include/Only.CGR"),
          group(y, "Other", "{7D200000-0000-4000-8000-0000000000A1}", "only"), y);
    project = work.Write("proj/Project.CGR",
                         "VantorGroup 1\nGuid {7D300000-0000-4000-8000-000000000001}\n");

    const ProgramOutcome which = Defs({"which", app, project, x + "/" + thing});
    ASSERT_EQ(which.exitCode, 0) << which.err;
    EXPECT_NE(which.out.find(work.Path("proj/B.CGR") + "  created "), std::string::npos);
    EXPECT_NE(which.out.find("shadowed by " + work.Path("proj/sub/A.CGR")), std::string::npos)
        << which.out;
    if (deep) {
        EXPECT_NE(which.out.find("out of reach"), std::string::npos) << which.out;
    }
    EXPECT_NE(which.out.find("not searched: the project tree has this group"), std::string::npos)
        << which.out;

    const std::vector<std::string> said = {
        WhichLoads(x + "/" + thing), WhichLoads("Other"),
        WhichLoads("{7D900000-0000-4000-8000-000000000001}/" + kMissing)};
    EXPECT_EQ(said[0], work.Path("proj/sub/A.CGR"));
    EXPECT_EQ(said[1], work.Path("proj/Include/Only.CGR"));
    EXPECT_EQ(said[2], "nothing");
    const std::vector<std::string> loaded =
        HostLoads({{"interface", x + "/" + thing},
                   {"interface", y + "/{7D200000-0000-4000-8000-0000000000A1}"},
                   {"interface", "{7D900000-0000-4000-8000-000000000001}/" + kMissing}});
    ASSERT_EQ(loaded.size(), said.size());
    for (size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(fs::path(said[i]).lexically_normal(), fs::path(loaded[i]).lexically_normal())
            << i;
    }

    // The graph marks the same standing on each file's cluster.
    const ProgramOutcome graph = Defs({"graph", app, project});
    ASSERT_EQ(graph.exitCode, 0) << graph.err;
    EXPECT_NE(graph.out.find(InDot(Native("<project>/B.CGR: shadowed by <project>/sub/A.CGR"))),
              std::string::npos)
        << graph.out;
    EXPECT_NE(graph.out.find(InDot(Native("<app>/Include/Host.CGR: shadowed by the project's "
                                          "<project>/sub/A.CGR"))),
              std::string::npos);
    if (deep) {
        EXPECT_NE(graph.out.find("out of reach"), std::string::npos);
    }

    // The project group is loaded before anything is asked: the disk is not searched for it.
    EXPECT_EQ(WhichLoads("{7D300000-0000-4000-8000-000000000001}"), project);

    const ProgramOutcome unknown = Defs({"which", app, project, "NoSuchName"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no interface or class is named NoSuchName"), std::string::npos);
}

TEST_F(VantorDefsSearch, TheGraphOfTheBundledExampleRendersWithEveryGroupClassAndInterface) {
#if defined(_WIN32)
    GTEST_SKIP() << "Graphviz's dot does not run under Wine";
#endif
    CopyExample();
    const ProgramOutcome dot = Defs({"graph", app, project});
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    // Crate's Shape comes from another group and stands out; its Label is its own group's.
    EXPECT_TRUE(
        Matches(dot.out,
                "-> \"f[0-9]+:\\{C9FA7C22[^\"]*\" \\[label=\"Shape\", color=firebrick, penwidth=2"))
        << dot.out;
    EXPECT_TRUE(Matches(dot.out, "-> \"f[0-9]+:\\{9AE829F7[^\"]*\" \\[label=\"Label\"\\];"));

    const std::string svg = work.Path("example.svg");
    const ProgramOutcome run = Defs({"graph", app, project, "--svg", svg});
    if (run.exitCode != 0 && Contains(run.err, "cannot run dot")) {
        GTEST_SKIP() << "Graphviz's dot is not installed: " << run.err;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string picture = ReadAll(svg);
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    std::set<std::string> names;
    for (const std::string& tree : {work.Path("project"), work.Path("app/Include")}) {
        for (const auto& entry : fs::recursive_directory_iterator(tree)) {
            if (entry.path().extension() != ".CGR") continue;
            const std::string text = ReadAll(entry.path().string());
            if (!Contains(text, "Channel Definition")) continue;
            names.insert(entry.path().filename().string());
            const std::regex declared("\nChannel (?:Interface|Class) (\\w+)");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), declared);
                 it != std::sregex_iterator(); ++it) {
                names.insert((*it)[1]);
            }
        }
    }
    EXPECT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        EXPECT_NE(picture.find(">" + name + "</text>"), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(svg + ".partial"));
    // The page's picture of the example is current: it holds the same names.
    const std::string page = ReadAll(std::string(IU_SOURCE_DIR) + "/docs/example-definitions.svg");
    for (const std::string& name : names) {
        EXPECT_NE(page.find(">" + name + "</text>"), std::string::npos)
            << name
            << ": vantor-defs graph APP PROJECT --svg docs/example-definitions.svg renews it";
    }
}

}  // namespace
