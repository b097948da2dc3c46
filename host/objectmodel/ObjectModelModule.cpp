// ObjectModelModule.cpp - Entry points of one object-model channel module. Built once per
// channel type, with OBJECT_MODEL_TYPE naming the type (0 Interface, 1 Class, 2 ClassInstance).
#include "ObjectModelFactory.h"

#ifndef OBJECT_MODEL_TYPE
#error "OBJECT_MODEL_TYPE must name the module's channel type"
#endif

namespace {
constexpr ObjectModelType kType = static_cast<ObjectModelType>(OBJECT_MODEL_TYPE);
}

extern "C" VANTOR_MODULE_EXPORT ChannelType* GetType() { return ObjectModelChannelType(kType); }

extern "C" VANTOR_MODULE_EXPORT Zem_Channel* InitDLL() { return CreateObjectModelChannel(kType); }
