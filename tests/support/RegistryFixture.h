// RegistryFixture.h - A fresh registry channel for each test, on a fresh stand-in engine or on
// any other fixture that gives one (WithRegistry<ProfilerFixture>,
// WithRegistry<DefinitionsFixture>).
#pragma once

#include <memory>

#include "EngineFixture.h"
#include "registry/Oru_InterfaceUnique.h"

template <typename Base>
class WithRegistry : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        registry = std::make_unique<Oru_InterfaceUnique>();
    }
    void TearDown() override {
        registry.reset();
        Base::TearDown();
    }

    std::unique_ptr<Oru_InterfaceUnique> registry;
};

using RegistryFixture = WithRegistry<EngineFixture>;
