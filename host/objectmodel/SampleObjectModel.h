// SampleObjectModel.h - Everything a host program uses to drive the sample object model.
#pragma once

#include "ClassChannel.h"
#include "ClassInstanceChannel.h"
#include "InterfaceChannel.h"
#include "MemberValue.h"
#include "ObjectModelFactory.h"
#include "ObjectModelTypes.h"
