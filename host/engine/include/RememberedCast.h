// RememberedCast.h - A dynamic_cast that remembers its answer for the last dynamic type it was
// given. A load casts thousands of channels of one type in a row, and a cast across a class's
// bases walks its whole hierarchy each time; for one dynamic type (and the same base it is
// reached through) the answer is always the same place in the object, so it is kept.
#pragma once

#include <cstddef>
#include <typeinfo>

template <typename To, typename From>
class RememberedCast {
public:
    To* operator()(From* from) {
        if (from == nullptr) return nullptr;
        const std::type_info* type = &typeid(*from);
        char* top = static_cast<char*>(const_cast<void*>(dynamic_cast<const void*>(from)));
        const std::ptrdiff_t fromOffset = reinterpret_cast<char*>(from) - top;
        if (type != lastType || fromOffset != lastFromOffset) {
            To* to = dynamic_cast<To*>(from);
            lastType = type;
            lastFromOffset = fromOffset;
            found = to != nullptr;
            toOffset = found ? reinterpret_cast<char*>(to) - top : 0;
            return to;
        }
        return found ? reinterpret_cast<To*>(top + toOffset) : nullptr;
    }

private:
    const std::type_info* lastType = nullptr;
    std::ptrdiff_t lastFromOffset = 0;
    bool found = false;
    std::ptrdiff_t toOffset = 0;
};
