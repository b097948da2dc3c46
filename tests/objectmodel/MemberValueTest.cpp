// MemberValueTest.cpp - The compact member value: a text's own bytes through copies, moves and
// restores, and the kind kept by every write.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MemberValue.h"

namespace {

MemberValue Text(const std::string& text) {
    MemberValue value(MemberKind::Text);
    EXPECT_TRUE(value.SetText(text));
    return value;
}

TEST(MemberValue, TextsAreCopiedMovedAndAssignedWithTheirOwnBytes) {
    const std::string longText(300, 'x');
    MemberValue original = Text(longText);
    MemberValue copy(original);
    ASSERT_TRUE(original.SetText("changed"));
    EXPECT_EQ(copy.GetText(), longText) << "a copy keeps its own bytes";
    EXPECT_TRUE(copy.IsAssigned());

    MemberValue moved(std::move(copy));
    EXPECT_EQ(moved.GetText(), longText);
    EXPECT_EQ(moved.GetKind(), MemberKind::Text);

    MemberValue assigned(MemberKind::Number);
    assigned = moved;  // takes the kind with the content
    EXPECT_EQ(assigned.GetKind(), MemberKind::Text);
    EXPECT_EQ(assigned.GetText(), longText);
    assigned = assigned;  // NOLINT: assigning a value to itself keeps it
    EXPECT_EQ(assigned.GetText(), longText);

    std::vector<MemberValue> row(3, MemberValue(MemberKind::Number));
    row[1] = Text("in a row");
    row.resize(100, Text("grown"));  // moves the elements
    EXPECT_EQ(row[1].GetText(), "in a row");
    EXPECT_EQ(row[99].GetText(), "grown");
}

TEST(MemberValue, EmptyTextsNumbersAndRestoreKeepTheirKind) {
    MemberValue empty(MemberKind::Text);
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetNumber(), 0.0);
    EXPECT_FALSE(empty.SetNumber(2.0)) << "a text takes no number";
    EXPECT_TRUE(empty.SetText(""));
    EXPECT_EQ(empty.GetText(), "");

    MemberValue number(MemberKind::Number);
    EXPECT_FALSE(number.SetText("2"));
    EXPECT_TRUE(number.SetFromText("2.5", nullptr));
    EXPECT_EQ(number.GetNumber(), 2.5);
    EXPECT_EQ(number.GetText(), "");
    std::string reason;
    EXPECT_FALSE(number.Accepts("2.5x", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(number.GetNumber(), 2.5) << "a refused text changes nothing";

    MemberValue restored = Text("before");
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
    ASSERT_TRUE(again.SetFromText(value.ToText(), nullptr));
    EXPECT_EQ(again.GetNumber(), value.GetNumber());
    EXPECT_FALSE(value.SetFromText(std::string(100, '1') + "x", nullptr));
    EXPECT_TRUE(value.SetFromText(std::string(100, '0') + "1", nullptr)) << "long, but a number";
    EXPECT_EQ(value.GetNumber(), 1.0);
}

}  // namespace
