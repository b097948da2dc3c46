// Morph.cpp - Morphing a class instance into another class. Not built yet: does nothing.
#include "registry/Oru_InterfaceUnique.h"

void Oru_InterfaceUnique::MorphClassInstance(int, ClassDef) {}
