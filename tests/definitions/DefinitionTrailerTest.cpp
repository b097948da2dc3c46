// DefinitionTrailerTest.cpp - Which file endings count as a definition trailer, on real files,
// and that nothing but a regular file is ever opened to look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "TrailerFiles.h"
#include "definitions/DefinitionTrailer.h"
#include "definitions/InterfaceGroupScan.h"

namespace {

// Writes small files to a temporary tree and checks which GUID the scan reads from their ends; an
// all-zero GUID means the ending was refused. The table test varies the bytes, the others vary
// what the path names or swap entries of the Win32 layer's call table to watch opens or misreport
// a size. Those entries are plain function pointers, so a hook that records reaches its test
// through a global.
const std::string kMarker(kDefinitionMarker);
// The count constructor is needed: built from a literal holding just a zero, the string would be
// empty.
const std::string kZero(1, '\0');

std::string GuidBytes(const GUID& g) { return std::string(reinterpret_cast<const char*>(&g), 16); }

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct TrailerCase {
    const char* what;
    std::string bytes;
    bool accepted;  // the GUID is then always the last 16 bytes
};

class DefinitionTrailer : public DefinitionsFixture {
protected:
    GUID Read(const std::string& path) { return scan.ReadGroupGuid(path.c_str()); }
    InterfaceGroupScan scan;
};

// Of the last 53 bytes the final 16 are the GUID, which leaves 37 for a 36-byte marker and one
// spare byte. The spare may follow the marker with any value, or come before it if it is not zero.
// A zero ahead of the marker's end must lead to refusal, as must a file of 52 bytes.
TEST_F(DefinitionTrailer, FileEndingsAreAcceptedExactlyByTheMarkerRule) {
    const GUID g = TestGuid(7);
    const std::vector<TrailerCase> cases = {
        {"a whole trailer of exactly 53 bytes", MakeDefinitionTrailer(g), true},
        {"a trailer after a body", DefinitionFileBytes(g, std::string(5000, 'b')), true},
        {"52 bytes", MakeDefinitionTrailer(g).substr(1), false},
        {"a zero byte before the marker", kZero + kMarker + GuidBytes(g), false},
        {"the marker one byte in", "X" + kMarker + GuidBytes(g), true},
        {"a nonzero byte 36", kMarker + "Q" + GuidBytes(g), true},
        {"the marker with a zero inside it",
         kMarker.substr(0, 10) + kZero + kMarker.substr(11) + kZero + GuidBytes(g), false},
        {"a lower-case marker", Lower(kMarker) + kZero + GuidBytes(g), false},
        {"the marker only before the last 53 bytes",
         MakeDefinitionTrailer(g) + std::string(53, 'x'), false},
        {"an empty file", "", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string path = tree.Write({"case" + std::to_string(i) + ".CGR"}, cases[i].bytes);
        const GUID read = Read(path);
        if (cases[i].accepted) {
            const std::string& bytes = cases[i].bytes;
            EXPECT_EQ(GuidBytes(read), bytes.substr(bytes.size() - 16));
        } else {
            EXPECT_TRUE(GuidIsZero(read));
        }
    }
}

// Records every name the file layer is asked to open.
std::vector<std::string>* openedNames = nullptr;

HANDLE RecordingOpen(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) {
    // A null name is noted as empty text, since a std::string cannot be built from a null pointer.
    if (openedNames != nullptr) openedNames->push_back(name ? name : "");
    return Win32Layer_Defaults()->createFile(name, access, share, security, disposition, flags,
                                             templateFile);
}

TEST_F(DefinitionTrailer, NamesThatAreNoRegularFileGiveZeroAndAreNeverOpened) {
    IU_SKIP_ON_WINDOWS("FIFOs, sockets and symbolic links");
    const std::string directory = tree.MakeDirectory({"folder.CGR"});
    const std::string fifo = tree.Path({"pipe.CGR"});
    ASSERT_TRUE(testplatform::MakeFifo(fifo));
    const std::string socketPath = tree.Path({"s.CGR"});
    const int sock = testplatform::BindSocket(socketPath);
    ASSERT_GE(sock, 0);
    const std::string dangling = tree.Path({"dangling.CGR"});
    ASSERT_TRUE(testplatform::MakeSymbolicLink(tree.Path({"nowhere.CGR"}), dangling));
    const std::string loop = tree.Path({"loop.CGR"});
    ASSERT_TRUE(testplatform::MakeSymbolicLink(loop, loop));

    std::vector<std::string> opened;
    openedNames = &opened;
    // Hooked only once the names exist, so the list holds just the opens made by the reads below.
    Win32Layer_Calls()->createFile = RecordingOpen;
    for (const std::string& path :
         {directory, fifo, socketPath, dangling, loop, tree.Path({"missing.CGR"})}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(GuidIsZero(Read(path)));
    }
    EXPECT_TRUE(opened.empty());
    // The vector dies with this test. With the pointer cleared, a hook that is still set only
    // forwards its calls.
    openedNames = nullptr;
    testplatform::CloseSocket(sock);
}

TEST_F(DefinitionTrailer, AFileThatShrinksAfterItsSizeWasTakenGivesZero) {
    const std::string path = tree.Write({"shrinking.CGR"}, DefinitionFileBytes(TestGuid(3)));
    // The size reported is 40 too large, so going back 53 bytes from that end lands 13 bytes
    // before the real one. Only 13 bytes can then be read, and a short read must not pass for a
    // trailer.
    Win32Layer_Calls()->getFileSize = [](HANDLE file, LPDWORD high) -> DWORD {
        return Win32Layer_Defaults()->getFileSize(file, high) + 40;  // the file lost 40 bytes
    };
    EXPECT_TRUE(GuidIsZero(Read(path)));
}

TEST_F(DefinitionTrailer, ASymbolicLinkToADefinitionFileIsReadThroughTheLink) {
    IU_SKIP_ON_WINDOWS("symbolic links");
    const GUID g = TestGuid(9);
    const std::string target = tree.Write({"real.CGR"}, DefinitionFileBytes(g));
    const std::string link = tree.Path({"link.CGR"});
    ASSERT_TRUE(testplatform::MakeSymbolicLink(target, link));
    // The GUID must be the target's; being a link is no ground for refusal, only leading to no
    // regular file is.
    EXPECT_TRUE(GuidEquals(Read(link), g));
}

}  // namespace
