#include "keyedfile/node_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <new>

namespace kf {

#if defined(__SANITIZE_ADDRESS__)

void* allocateNodeMemory(std::size_t bytes) {
  return ::operator new(bytes, std::align_val_t{kNodeMemoryAlignment});
}

void freeNodeMemory(void* piece, std::size_t) {
  ::operator delete(piece, std::align_val_t{kNodeMemoryAlignment});
}

#else

namespace {

constexpr std::size_t kChunk = std::size_t{2} << 20;  // a huge page
constexpr std::size_t kSizes = kMaxNodeMemory / kNodeMemoryAlignment;

struct FreePiece {
  FreePiece* next;
};

// Constant-initialized and trivially destroyed: pieces may be freed by
// the exit hook after other statics are gone.
struct NodeMemory {
  std::array<FreePiece*, kSizes + 1> free{};  // by size in cache lines
  std::uint8_t* next = nullptr;  // the unused rest of the current chunk
  std::uint8_t* end = nullptr;
  int chunks = 0;
};
NodeMemory gMemory;

// A new chunk aligned to its size, so that the system can back it with one
// huge page.
bool addChunk() {
  void* mapped = ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  auto* start = static_cast<std::uint8_t*>(mapped);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
  std::uint8_t* aligned = start + ((kChunk - address % kChunk) % kChunk);
  // The parts before and after the aligned chunk go back.
  if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
  std::uint8_t* after = aligned + kChunk;
  if (after < start + 2 * kChunk) ::munmap(after, static_cast<std::size_t>(start + 2 * kChunk - after));
  // Only a hint: where the system has no huge pages the chunk works all the
  // same.
  if (gMemory.chunks > 0) (void)::madvise(aligned, kChunk, MADV_HUGEPAGE);
  ++gMemory.chunks;
  gMemory.next = aligned;
  gMemory.end = aligned + kChunk;
  return true;
}

std::size_t linesOf(std::size_t bytes) {
  return (bytes + kNodeMemoryAlignment - 1) / kNodeMemoryAlignment;
}

}  // namespace

void* allocateNodeMemory(std::size_t bytes) {
  assert(bytes > 0 && bytes <= kMaxNodeMemory);
  const std::size_t lines = linesOf(bytes);
  if (FreePiece* piece = gMemory.free[lines]) {
    gMemory.free[lines] = piece->next;
    return piece;
  }
  const std::size_t size = lines * kNodeMemoryAlignment;
  if (static_cast<std::size_t>(gMemory.end - gMemory.next) < size) {
    // The rest of the chunk serves smaller pieces.
    while (gMemory.next != gMemory.end) {
      const std::size_t rest = std::min<std::size_t>(kSizes, linesOf(static_cast<std::size_t>(gMemory.end - gMemory.next)));
      freeNodeMemory(gMemory.next, rest * kNodeMemoryAlignment);
      gMemory.next += rest * kNodeMemoryAlignment;
    }
    if (!addChunk()) throw std::bad_alloc();
  }
  void* piece = gMemory.next;
  gMemory.next += size;
  return piece;
}

void freeNodeMemory(void* piece, std::size_t bytes) {
  const std::size_t lines = linesOf(bytes);
  auto* freed = static_cast<FreePiece*>(piece);
  freed->next = gMemory.free[lines];
  gMemory.free[lines] = freed;
}

#endif

}  // namespace kf
