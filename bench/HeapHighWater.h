// HeapHighWater.h - The heap bytes live now and the most live since a mark, counted by the scene
// benchmark's replaced global allocation functions.
#pragma once

#include <cstdint>

namespace bench {

// Bytes of every live allocation made through operator new (usable sizes, as the allocator
// handed them out).
int64_t HeapBytesLive();
// The most bytes live at any moment since the last MarkHeapHighWater.
int64_t HeapHighWater();
// Starts a new high-water mark at the bytes live now.
void MarkHeapHighWater();

}  // namespace bench
