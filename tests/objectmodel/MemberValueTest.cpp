// MemberValueTest.cpp - The compact member value: a text's own bytes through copies, moves and
// restores, and the kind kept by every write.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MemberValue.h"

namespace {

// Builds a text value for the tests below. The write is checked with EXPECT_TRUE because a fatal
// ASSERT can only be used in a function that returns void, so a failed write is reported and the
// value is still returned.
MemberValue Text(const std::string& text) {
    MemberValue value(MemberKind::Text);
    EXPECT_TRUE(value.SetText(text));
    return value;
}

TEST(MemberValue, TextsAreCopiedMovedAndAssignedWithTheirOwnBytes) {
    const std::string longText(300, 'x');
    MemberValue original = Text(longText);
    // The copy is taken before the original is overwritten. If the two shared their bytes, the
    // copy would read "changed" below.
    MemberValue copy(original);
    ASSERT_TRUE(original.SetText("changed"));
    EXPECT_EQ(copy.GetText(), longText) << "a copy keeps its own bytes";
    EXPECT_TRUE(copy.IsAssigned());

    MemberValue moved(std::move(copy));
    EXPECT_EQ(moved.GetText(), longText);
    EXPECT_EQ(moved.GetKind(), MemberKind::Text);

    // Starting as a number makes the assignment change the kind as well as the content.
    MemberValue assigned(MemberKind::Number);
    assigned = moved;  // takes the kind with the content
    EXPECT_EQ(assigned.GetKind(), MemberKind::Text);
    EXPECT_EQ(assigned.GetText(), longText);
    assigned = assigned;  // NOLINT: assigning a value to itself keeps it
    EXPECT_EQ(assigned.GetText(), longText);

    std::vector<MemberValue> row(3, MemberValue(MemberKind::Number));
    row[1] = Text("in a row");
    // Growing from 3 to 100 elements puts the old ones in new storage. Element 1 shows that an
    // earlier text survives this, and element 99 that the fill value reached the last place.
    row.resize(100, Text("grown"));  // moves the elements
    EXPECT_EQ(row[1].GetText(), "in a row");
    EXPECT_EQ(row[99].GetText(), "grown");
}

TEST(MemberValue, EmptyTextsNumbersAndRestoreKeepTheirKind) {
    MemberValue empty(MemberKind::Text);
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetNumber(), 0.0);
    EXPECT_FALSE(empty.SetNumber(2.0)) << "a text takes no number";
    // An empty text is a valid write and not a refusal, so the call must return true although the
    // content stays the same.
    EXPECT_TRUE(empty.SetText(""));
    EXPECT_EQ(empty.GetText(), "");

    MemberValue number(MemberKind::Number);
    EXPECT_FALSE(number.SetText("2"));
    // SetText refuses a number member outright, while SetFromText reads the text according to the
    // member's kind, so "2.5" becomes the number 2.5.
    EXPECT_TRUE(number.SetFromText("2.5", nullptr));
    EXPECT_EQ(number.GetNumber(), 2.5);
    EXPECT_EQ(number.GetText(), "");
    std::string reason;
    // Accepts gives a verdict without writing. The trailing x makes the text no number, the reason
    // is filled in, and the 2.5 from before stands.
    EXPECT_FALSE(number.Accepts("2.5x", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(number.GetNumber(), 2.5) << "a refused text changes nothing";

    MemberValue restored = Text("before");
    // A value from Text() counts as assigned, so the flag is cleared first. Otherwise the check
    // after the restore could not tell whether Restore had set it or taken it from its source,
    // which is itself an assigned value.
    restored.SetAssigned(false);
    EXPECT_TRUE(restored.Restore(Text("after")));
    EXPECT_EQ(restored.GetText(), "after");
    EXPECT_FALSE(restored.IsAssigned()) << "a restore marks nothing assigned";
    EXPECT_FALSE(restored.Restore(number)) << "nor takes a value of the other kind";
    EXPECT_EQ(restored.GetText(), "after");
}

TEST(MemberValue, ANumberReadsBackFromItsTextFormAndALongTextIsNoNumber) {
    MemberValue value(MemberKind::Number);
    ASSERT_TRUE(value.SetFromText("0.1", nullptr));
    MemberValue again(MemberKind::Number);
    // 0.1 has no exact binary form, so the comparison below holds only if ToText writes enough
    // digits to get the same double back.
    ASSERT_TRUE(again.SetFromText(value.ToText(), nullptr));
    EXPECT_EQ(again.GetNumber(), value.GetNumber());
    // These are 101 characters refused for the final x. The next text is just as long but reads as
    // 1, so length alone must not decide the answer.
    EXPECT_FALSE(value.SetFromText(std::string(100, '1') + "x", nullptr));
    EXPECT_TRUE(value.SetFromText(std::string(100, '0') + "1", nullptr)) << "long, but a number";
    EXPECT_EQ(value.GetNumber(), 1.0);
}

TEST(MemberValue, TextsOnEitherSideOfTheShortFormKeepTheirBytesThroughEveryChange) {
    // Up to 8 bytes a text lives in the value, longer ones in a block of their own.
    const std::string texts[] = {"", "a", "1234567", "12345678", "123456789", std::string(40, 'y')};
    // Each of the six texts is changed into each of the six, itself included, which makes 36
    // pairs. They cover staying in the short form, staying in a block, and crossing the limit both
    // ways, as from "12345678" (8 bytes) to "123456789" (9 bytes) and back.
    for (const std::string& from : texts) {
        for (const std::string& to : texts) {
            SCOPED_TRACE("from '" + from + "' to '" + to + "'");
            MemberValue value = Text(from);
            MemberValue copy(value);
            ASSERT_TRUE(value.SetText(to));
            EXPECT_EQ(value.GetText(), to);
            EXPECT_EQ(copy.GetText(), from);
            // The new text is the value's own content, so a write that freed or overwrote the old
            // bytes before reading them would lose the text.
            ASSERT_TRUE(value.SetText(value.GetText())) << "a text written from its own bytes";
            EXPECT_EQ(value.GetText(), to);

            MemberValue assigned = Text(from);
            // The target already holds a text, so the assignment has to replace old content that
            // may be in the other form. The move assignment below is tested in the same way.
            assigned = value;
            EXPECT_EQ(assigned.GetText(), to);
            MemberValue moved = Text(from);
            moved = std::move(assigned);
            EXPECT_EQ(moved.GetText(), to);
            MemberValue taken(std::move(moved));
            EXPECT_EQ(taken.GetText(), to);
            MemberValue number(MemberKind::Number);
            number = taken;
            EXPECT_EQ(number.GetKind(), MemberKind::Text);
            EXPECT_EQ(number.GetText(), to);
            // Going back to a number must drop the text too, so GetText is empty afterwards and
            // does not show the old bytes.
            number = MemberValue(MemberKind::Number);
            EXPECT_EQ(number.GetKind(), MemberKind::Number);
            EXPECT_EQ(number.GetText(), "");

            MemberValue restored = Text(from);
            ASSERT_TRUE(restored.Restore(taken));
            EXPECT_EQ(restored.GetText(), to);
            // FreeText drops the content but not the kind, so the value is still a text, now an
            // empty one.
            restored.FreeText();
            EXPECT_EQ(restored.GetText(), "");
            EXPECT_EQ(restored.GetKind(), MemberKind::Text);
        }
    }
}

// strtod's answer, as a number member takes it: the text whole, in range and finite.
bool StrtodReads(const std::string& text, double& number) {
    // For an empty text strtod stops where it began, which is also the end of the text. The
    // whole-text check below would pass and the text would be read as 0, so it is refused here.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would refuse a good number.
    errno = 0;
    const double read = std::strtod(text.c_str(), &end);
    // " 1" passes because strtod skips leading white space, while "1 " fails because reading stops
    // before the end. "inf" and "nan" are read without an error, so they need the finite check.
    // The output number is written only on success.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(read)) return false;
    number = read;
    return true;
}

TEST(MemberValue, NumbersAreReadAsStrtodReadsThem) {
    // The edges of the format and of the range. "1e" is read as 1 with the e left over, so it is
    // refused. 9007199254740993 is 2^53 + 1, which no double holds, so it has to round as strtod
    // rounds it. Whether a subnormal such as 1e-310 counts as a range error is up to the C
    // library, and the test follows its answer.
    std::vector<std::string> texts = {"0.5",
                                      "-2.5e1",
                                      "1",
                                      "0",
                                      "-0",
                                      "+1",
                                      " 1",
                                      "1 ",
                                      "0x10",
                                      "0x1p3",
                                      "inf",
                                      "-inf",
                                      "nan",
                                      "infinity",
                                      ".5",
                                      "5.",
                                      "1e",
                                      "1e+5",
                                      "1E-5",
                                      "00012",
                                      "1e308",
                                      "1.7976931348623157e308",
                                      "1e309",
                                      "-1e309",
                                      "2.2250738585072014e-308",
                                      "2.2250738585072011e-308",
                                      "1e-310",
                                      "4.9406564584124654e-324",
                                      "1e-400",
                                      "0.1",
                                      "123456789012345678901234567890",
                                      "1..2",
                                      "--1",
                                      "1e5.5",
                                      "e5",
                                      "-",
                                      ".",
                                      "0.30000000000000004",
                                      "9007199254740993"};
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 500; ++i) {
        char buffer[40];
        // The precision runs from 1 to 17 significant digits and starts again at i = 17. Seventeen
        // digits are enough to identify any double.
        std::snprintf(buffer, sizeof buffer, "%.*g", 1 + i % 17, spread(random));
        texts.push_back(buffer);
        // An exponent is added to the printed number, from e-300 at i = 0 to e199 at i = 499.
        std::snprintf(buffer, sizeof buffer, "%.17ge%d", spread(random), i % 600 - 300);
        texts.push_back(buffer);
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        const bool reads = StrtodReads(text, expected);
        MemberValue value(MemberKind::Number);
        // The verdict is compared first, since there is a number to compare only when both sides
        // accept the text.
        ASSERT_EQ(value.SetFromText(text, nullptr), reads) << text;
        if (!reads) continue;
        EXPECT_EQ(value.GetNumber(), expected) << text;
        // 0.0 == -0.0 holds, so a lost minus sign in "-0" would show only here.
        EXPECT_EQ(std::signbit(value.GetNumber()), std::signbit(expected)) << text;
    }
}

}  // namespace
