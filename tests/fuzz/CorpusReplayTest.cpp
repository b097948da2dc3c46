// CorpusReplayTest.cpp - Every input of a fuzz target's seed corpus run through the target once,
// in the ordinary suite: an input that once found a fault keeps guarding against it here, with no
// fuzzer build needed. The target aborts on a wrong answer, which fails the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The corpus's files by name (IU_FUZZ_CORPUS: the target's folder under corpus/).
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(IU_FUZZ_CORPUS, error)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, RunsThroughTheTargetWithEveryAnswerAsItsOracleSays) {
    std::ifstream file(fs::path(IU_FUZZ_CORPUS) / GetParam(), std::ios::binary);
    ASSERT_TRUE(file) << GetParam();
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              0);
}

TEST(CorpusFolder, HoldsInputs) { EXPECT_FALSE(CorpusFiles().empty()) << IU_FUZZ_CORPUS; }

INSTANTIATE_TEST_SUITE_P(Inputs, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
