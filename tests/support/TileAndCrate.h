// TileAndCrate.h - The sample object model set up for morphing: an instance of Tile, with values
// of its own, to be morphed into Crate.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ObjectModelFixture.h"

// Shape (Area, Label) and Colour (Hue) in group 1, with Weight (Kg) and Position (X); Tile holds
// Shape, Colour and Weight, Crate holds Position, Colour and Shape. The instance is a Tile with
// Shape.Area 3.5, Shape.Label fragile, Colour.Hue 0.9 and Weight.Kg 20.
class TileAndCrate : public ObjectModelFixture {
protected:
    void SetUp() override {
        ObjectModelFixture::SetUp();
        MakeShapeAndColour();
        weight = MakeInterface(definitions, 102, {{"Kg", "number 10"}});
        position = MakeInterface(definitions, 103, {{"X", "number 0"}});
        // Shared: Shape (old 0, new 2) and Colour (old 1, new 1); Weight only old, Position only
        // new.
        tile =
            MakeClass(definitions, 200, {{"Shape", shape}, {"Colour", colour}, {"Weight", weight}});
        crate = MakeClass(definitions, 201,
                          {{"Position", position}, {"Colour", colour}, {"Shape", shape}});
        ASSERT_TRUE(shape && colour && weight && position && tile && crate) << lastError;
        instance = NewInstance(tile, AddGroup(5));
        ASSERT_NE(instance, nullptr);
        for (auto& value :
             std::vector<std::pair<const char*, const char*>>{{"Shape.Area", "3.5"},
                                                              {"Shape.Label", "fragile"},
                                                              {"Colour.Hue", "0.9"},
                                                              {"Weight.Kg", "20"}}) {
            ASSERT_TRUE(instance->SetValue(value.first, value.second, nullptr));
        }
        id = instance->GetUniqueID(0);
        ASSERT_GE(id, 0);
    }

public:
    double Number(const char* path) { return instance->GetValue(path)->GetNumber(); }

    InterfaceChannel *weight = nullptr, *position = nullptr;
    ClassChannel *tile = nullptr, *crate = nullptr;
    ClassInstanceChannel* instance = nullptr;
    int id = -1;
};
