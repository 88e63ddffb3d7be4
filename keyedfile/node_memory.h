// Memory for the parsed forms of cached nodes (node.h).
//
// A process's node cache holds thousands of parsed nodes, each a little
// over 1 KiB, spread over tens of megabytes; a find visits one node per
// level, each in a page of its own. With ordinary 4 KiB pages the
// processor's cache of address translations covers a few megabytes only,
// so nearly every visit of a cold node pays for a walk of the page tables
// on top of the cache miss. The parsed forms therefore come from chunks of
// 2 MiB, which the system may back with huge pages (madvise, where it
// offers them): the whole cache then takes a few dozen translations. The
// first chunk is left to ordinary pages, so that a process with little in
// its cache grows by no more than it uses.
//
// Sizes are rounded up to whole cache lines and kept in one list of free
// pieces per size; a chunk is never given back (the cache's limit bounds
// what is in use, and freed pieces serve the next nodes of their size).
// One thread uses the engine, so nothing here is locked. Builds with the
// address sanitizer take every piece from operator new instead, so that
// the sanitizer sees each one.
#ifndef KEYEDFILE_NODE_MEMORY_H_
#define KEYEDFILE_NODE_MEMORY_H_

#include <cstddef>

namespace kf {

// The alignment of every piece: a cache line.
inline constexpr std::size_t kNodeMemoryAlignment = 64;

// A piece of at least `bytes` bytes (at most kMaxNodeMemory), aligned to
// kNodeMemoryAlignment. Throws std::bad_alloc when the system has no
// memory left, as operator new does.
void* allocateNodeMemory(std::size_t bytes);
// Gives back a piece allocateNodeMemory gave for the same `bytes`.
void freeNodeMemory(void* piece, std::size_t bytes);

inline constexpr std::size_t kMaxNodeMemory = 4096;

}  // namespace kf

#endif  // KEYEDFILE_NODE_MEMORY_H_
