// DefinitionCatalogueTest.cpp - vantor-host's catalogue of the interfaces and classes that
// definition group files declare: what counts as a declaration, which files are passed over, and
// files far larger than their declarations, streamed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefinitionCatalogue.h"
#include "GuidText.h"
#include "HostTestSupport.h"
#include "ObjectModelTypes.h"
#include "TestGuids.h"
#include "TrailerFiles.h"

namespace {

// One entry as "kind name item-number file-name".
std::string Described(const CatalogueEntry& entry, const TempTree& tree) {
    std::string item = "?";
    for (uint32_t n = 0; n < 100; ++n) {
        if (GuidEquals(entry.def.itemGuid, TestGuid(n))) item = std::to_string(n);
    }
    return std::string(entry.kind == DefinitionKind::Class ? "class " : "interface ") + entry.name +
           " " + item + " " + entry.file.substr(tree.Root().size() + 1);
}

std::vector<std::string> Catalogue(const TempTree& tree) {
    std::vector<std::string> found;
    for (const CatalogueEntry& entry : ReadCatalogue({tree.Root()})) {
        found.push_back(Described(entry, tree));
    }
    return found;
}

std::string GuidSetting(uint32_t item) { return "Guid = " + FormatGuidText(TestGuid(item)) + "\n"; }

// Writes a definition group file of group 1's GUID (or another trailer) with channels.
void WriteDefinitions(const TempTree& tree, const std::string& name, const std::string& channels,
                      uint32_t trailer = 1) {
    tree.Write(name, DefinitionGroupText(1, channels) + MakeDefinitionTrailer(TestGuid(trailer)));
}

TEST(DefinitionCatalogue, TakesTheGuidOfEachInterfaceAndClassChannelByTypeNameOrTypeGuid) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    WriteDefinitions(tree, "a.CGR",
                     "# a comment\r\n"
                     "Channel Interface Shape\r\n" +
                         GuidSetting(11) + "label = not a Guid\n" + "Channel TimeSource clock\n" +
                         GuidSetting(12) +  // not a declaration
                         "  Channel " + FormatGuidText(kClassChannelType) + " Table  \n" +
                         "Guid=" + FormatGuidText(TestGuid(13)) + "\n" + "Channel Class\n" +
                         GuidSetting(14) +  // a class without a name
                         "Channel Interface Broken\nGuid = {nonsense}\n");
    EXPECT_EQ(Catalogue(tree),
              (std::vector<std::string>{"interface Shape 11 a.CGR", "class Table 13 a.CGR",
                                        "class  14 a.CGR"}));
}

TEST(DefinitionCatalogue, PassesOverFilesTheHostWouldNotLoadAsDefinitions) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    const std::string shape = "Channel Interface Shape\n" + GuidSetting(11);
    WriteDefinitions(tree, "kept.CGR", shape);
    tree.Write("untrailed.CGR", DefinitionGroupText(1, shape));
    WriteDefinitions(tree, "othertrailer.CGR", shape, 2);
    tree.Write("notgroup.CGR", "VantorGroup 2\nGuid " + FormatGuidText(TestGuid(1)) + "\n" + shape +
                                   MakeDefinitionTrailer(TestGuid(1)));
    WriteDefinitions(tree, "twoguids.CGR", shape + GuidSetting(12));
    WriteDefinitions(tree, "short.txt", shape);  // not a .CGR file
    tree.Write("tiny.CGR", "x");
    EXPECT_EQ(Catalogue(tree), std::vector<std::string>{"interface Shape 11 kept.CGR"});
}

TEST(DefinitionCatalogue, FindsDeclarationsWhereverTheyLieInFilesFarLargerThanThem) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    // 40 MB of another channel's settings and of lines the host would refuse before the
    // declaration, an old trailer inside the text, and lines far longer than a line may be.
    std::string bulk = "Channel TimeSource clock\n";
    const std::string setting = "value = " + std::string(200, 'v') + "\n";
    while (bulk.size() < 40u * 1000 * 1000) bulk += setting;
    bulk += std::string(100 * 1000, 'x') + "\nnot a line of a group file\n" +
            MakeDefinitionTrailer(TestGuid(1)) + "\n";
    WriteDefinitions(tree, "big.CGR", bulk + "Channel Class Table\n" + GuidSetting(21));
    EXPECT_EQ(Catalogue(tree), std::vector<std::string>{"class Table 21 big.CGR"});
}

}  // namespace
