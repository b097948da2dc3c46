// Contained.h - Keeps exceptions inside the module: what the host and other modules call runs
// through Contained, so that a throw below it ends that call with its failure result.
//
// The module itself allocates without throwing. Exceptions come from the host's side: its
// objects are called throughout (group loading, the object model, message sinks, feedback), and
// they may throw, std::bad_alloc above all when memory runs out. Nothing of that may unwind into
// a caller in another module, which may not even be built with the same exception model.
#pragma once

// No C++ library: the body is passed on as it came (a forward of its own).

// Runs body and returns what it returns; failed when anything was thrown.
template <typename Result, typename Body>
Result Contained(Result failed, Body&& body) noexcept {
    try {
        return static_cast<Body&&>(body)();
    } catch (...) {
        return failed;
    }
}

// Runs body; a throw ends it and goes no further. True when the body ran to its end.
template <typename Body>
bool Contained(Body&& body) noexcept {
    try {
        static_cast<Body&&>(body)();
        return true;
    } catch (...) {
        return false;
    }
}

// A message to one of the engine's sinks. One the sink cannot take is dropped, and the operation
// that reports goes on.
template <typename Sink, typename... Parts>
void Tell(Sink& sink, const Parts&... parts) noexcept {
    Contained([&] { sink(parts...); });
}
