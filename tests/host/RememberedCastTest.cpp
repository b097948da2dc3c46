// RememberedCastTest.cpp - The remembered cast gives what dynamic_cast gives, for objects of one
// type in a row, of types taking turns, reached through either of two bases, and for none.
#include <gtest/gtest.h>

#include "RememberedCast.h"

namespace {

struct Root {
    virtual ~Root() = default;
    int rootData = 0;
};
struct Wanted {
    virtual ~Wanted() = default;
    int wantedData = 0;
};
struct Other {
    virtual ~Other() = default;
    int otherData = 0;
};
// The wanted base at different places in different types, and a type without it.
struct RootFirst : Root, Wanted {};
struct WantedAfterOther : Other, Root, Wanted {};
struct RootOnly : Root {};
// Two Root bases: which one the pointer names decides nothing about the wanted base's place,
// but the cast must start from the right one.
struct LeftRoot : Root {};
struct RightRoot : Root {};
struct TwoRoots : LeftRoot, RightRoot, Wanted {};

TEST(RememberedCast, GivesWhatDynamicCastGivesWhateverComesInWhatOrder) {
    RootFirst first[2];
    WantedAfterOther after[2];
    RootOnly without[2];
    TwoRoots two;
    Root* const twoLeft = static_cast<LeftRoot*>(&two);
    Root* const twoRight = static_cast<RightRoot*>(&two);
    Root* const sequence[] = {&first[0],   &first[1], &first[0],   &after[0],   &after[1],
                              &without[0], &first[1], &without[1], &without[0], &after[0],
                              twoLeft,     twoRight,  twoLeft,     twoRight,    &first[0],
                              nullptr,     &first[1]};
    RememberedCast<Wanted, Root> cast;
    for (size_t i = 0; i < sizeof sequence / sizeof sequence[0]; ++i) {
        Root* object = sequence[i];
        EXPECT_EQ(cast(object), dynamic_cast<Wanted*>(object)) << "object " << i;
    }
    EXPECT_EQ(cast(twoLeft), static_cast<Wanted*>(&two));
    EXPECT_EQ(cast(twoRight), static_cast<Wanted*>(&two));
}

}  // namespace
