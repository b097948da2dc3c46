// AttachedInstance.cpp - The home of the attached-instance interface's type information.
#include "AttachedInstance.h"

AttachedInstance::~AttachedInstance() = default;
