// LibraryFileBounds.h - What the two halves of DynamicLibrary share when they check a library
// file whole: reads of its headers and the test that a part lies inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileSystem.h"

namespace hostlib {

// Whether count items of itemSize bytes from offset lie inside a file of size bytes; end is
// where they end (UINT64_MAX when that overflows).
inline bool InsideFile(uint64_t offset, uint64_t count, uint64_t itemSize, uint64_t size,
                       uint64_t& end) {
    end = UINT64_MAX;
    if (itemSize != 0 && count > UINT64_MAX / itemSize) return false;
    const uint64_t length = count * itemSize;
    if (offset > UINT64_MAX - length) return false;
    end = offset + length;
    return end <= size;
}

// "is cut short: it has N bytes, but its <part> ends at byte M".
inline std::string CutShort(uint64_t size, const std::string& part, uint64_t end) {
    return "is cut short: it has " + std::to_string(size) + " bytes, but its " + part +
           " ends at byte " + std::to_string(end);
}

// Reads size bytes from offset, all of them or nothing.
inline bool ReadExactly(const hostfs::File& file, uint64_t offset, void* buffer, size_t size) {
    size_t got = 0;
    return file.ReadAt(offset, buffer, size, got) && got == size;
}

}  // namespace hostlib
