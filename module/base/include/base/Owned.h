// Owned.h - The module's own allocation that reports failure, and its owning pointer.
//
// The module is built for C++ ABIs that have no C++ library beside it, so it keeps these two
// small parts itself. Objects are made with the plain new-expression (the host deletes the
// channel, and the module its own objects, with the plain delete), and a failure to get memory
// comes back as null instead of an exception.
#pragma once

#include <stddef.h>

// Removes a reference from a type; Forward passes an argument on as it was given.
template <typename T>
struct OwnedPlain {
    using Type = T;
};
template <typename T>
struct OwnedPlain<T&> {
    using Type = T;
};
template <typename T>
struct OwnedPlain<T&&> {
    using Type = T;
};

template <typename T>
constexpr T&& Forward(typename OwnedPlain<T>::Type& value) noexcept {
    return static_cast<T&&>(value);
}

// A new T built from the arguments, or null when there is no memory for it (or its constructor
// threw: nothing of it is left).
template <typename T, typename... Args>
T* NewOrNull(Args&&... args) noexcept {
    try {
        return new T(Forward<Args>(args)...);
    } catch (...) {
        return nullptr;
    }
}

// A new array of count value-initialised Ts (delete[] frees it), or null when there is no memory.
template <typename T>
T* NewArrayOrNull(size_t count) noexcept {
    try {
        return new T[count]();
    } catch (...) {
        return nullptr;
    }
}

// Sole owner of one object made with new: deletes it when it goes or takes another.
template <typename T>
class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(T* object) noexcept : object(object) {}
    Owned(Owned&& other) noexcept : object(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { delete object; }

    T* Get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

    // Deletes the object held and holds the given one instead.
    void Reset(T* replacement = nullptr) noexcept {
        T* old = object;
        object = replacement;
        delete old;
    }
    // Gives the object up to the caller, who owns it from now on.
    T* Release() noexcept {
        T* given = object;
        object = nullptr;
        return given;
    }

private:
    T* object = nullptr;
};
