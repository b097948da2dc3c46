// DynamicLibraryTest.cpp - Channel module files checked whole before the system's loader sees
// them (real modules cut short, or built for another machine), and the reasons a module does
// not load, with the hint for a library it needs that is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "DynamicLibrary.h"
#include "EngineFixture.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ModuleFile : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        ASSERT_FALSE(BuiltApplication().empty()) << "IU_APP_DIR names the built application";
    }
    // The reason LoadModule gives for path; empty when it loaded.
    std::string RefusalOf(const std::string& path) {
        std::string reason;
        return engine->manager.LoadModule(path.c_str(), &reason) != nullptr ? "" : reason;
    }
    TempTree tree;
};

TEST_F(ModuleFile, EveryModuleAndLibraryOfTheBuildIsAWholeLibraryOfThisPlatform) {
    std::vector<std::string> built{VANTOR_LIBRARY};
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(JoinPath(BuiltApplication(), "channels"))) {
        built.push_back(entry.path().string());
    }
    ASSERT_GE(built.size(), 3u);
    for (const std::string& path : built) {
        std::string reason;
        EXPECT_TRUE(hostlib::CheckLibraryFile(path, reason)) << path << ": " << reason;
    }
}

TEST_F(ModuleFile, AModuleCutShortAnywhereIsRefusedBeforeTheLoaderSeesIt) {
    const std::string whole = BuiltModule("Directory");
    const size_t size = static_cast<size_t>(fs::file_size(whole));
    // In the file header, in the tables after it, in the code, and short of the last byte.
    const size_t lengths[] = {20, 100, 600, size / 4, size / 2, size - 1};
    for (size_t length : lengths) {
        const std::string cut =
            tree.Path("cut" + std::to_string(length) + kDynamicLibraryExtension);
        ASSERT_TRUE(CopyCutShort(whole, cut, length));
        const std::string reason = RefusalOf(cut);
        EXPECT_TRUE(Contains(reason, "is cut short: it has " + std::to_string(length) + " bytes"))
            << length << ": " << reason;
        EXPECT_EQ(engine->channelManager->CreateChannelFromModule(cut.c_str()), nullptr);
    }
    const std::string empty = tree.Write(std::string("empty") + kDynamicLibraryExtension, "");
    EXPECT_TRUE(Contains(RefusalOf(empty), "is not a")) << RefusalOf(empty);
    // The same file whole loads.
    const std::string copy = tree.Path(std::string("whole") + kDynamicLibraryExtension);
    ASSERT_TRUE(CopyCutShort(whole, copy, size));
    EXPECT_EQ(RefusalOf(copy), "");
}

TEST_F(ModuleFile, AModuleBuiltForAnotherMachineIsRefusedWithThatReason) {
    const std::string other = tree.Path(std::string("Other") + kDynamicLibraryExtension);
    ASSERT_TRUE(CopyForAnotherMachine(BuiltModule("Directory"), other));
    EXPECT_TRUE(Contains(RefusalOf(other), "is built for another machine")) << RefusalOf(other);
}

TEST_F(ModuleFile, WhatIsNoModuleIsRefusedWithItsReason) {
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {tree.MakeDirectory(std::string("folder") + kDynamicLibraryExtension), "is a directory"},
        {tree.Write(std::string("text") + kDynamicLibraryExtension, "not a library at all"),
         "is not a"},
        {VANTOR_LIBRARY, "is no channel module: it exports no GetType"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Contains(RefusalOf(c.path), c.reason)) << c.path << ": " << RefusalOf(c.path);
    }
    EXPECT_NE(RefusalOf(tree.Path(std::string("missing") + kDynamicLibraryExtension)), "");
    EXPECT_EQ(RefusalOf(BuiltModule("Directory")), "");
}

TEST_F(ModuleFile, AModuleWhoseLibraryIsMissingSaysWhichAndWhereModulesLookForIt) {
    IU_SKIP_ON_WINDOWS(
        "a module's libraries are found beside the program there, not beside the "
        "module, so an application directory cannot lack them");
    // An application directory of its own, with the registry module as installed and an empty
    // lib/ (the system's loader remembers a directory it found missing for the process's life).
    const std::string app = tree.MakeDirectory("app");
    tree.MakeDirectory("app/channels");
    tree.MakeDirectory("app/lib");
    const std::string module =
        tree.Path(std::string("app/channels/") + kRegistryModuleName + kDynamicLibraryExtension);
    ASSERT_TRUE(CopyAsInstalled(BuiltModule(kRegistryModuleName), module));
    const std::string library = "libwin32layer.so";
    ASSERT_FALSE(hostlib::IsLibraryLoaded(library)) << "this test needs it not loaded yet";

    const std::string reason = RefusalOf(module);
    EXPECT_TRUE(Contains(reason, library + ": cannot open shared object file")) << reason;
    EXPECT_TRUE(Contains(reason, "it needs " + library)) << reason;
    EXPECT_TRUE(Contains(reason, JoinPath(fs::canonical(app).string(), "lib"))) << reason;
    EXPECT_TRUE(Contains(reason, "$ORIGIN/../lib")) << reason;

    // Following the hint mends it.
    fs::copy_file(JoinPath(JoinPath(BuiltApplication(), "lib"), library),
                  tree.Path("app/lib/" + library));
    EXPECT_EQ(RefusalOf(module), "");
}

}  // namespace
