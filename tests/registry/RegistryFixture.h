// RegistryFixture.h - A fresh registry channel on a fresh stand-in engine for each test.
#pragma once

#include <memory>

#include "EngineFixture.h"
#include "registry/Oru_InterfaceUnique.h"

class RegistryFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registry = std::make_unique<Oru_InterfaceUnique>();
    }
    void TearDown() override {
        registry.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<Oru_InterfaceUnique> registry;
};
