// The structure check of a keyed file: every rule of the layout in
// format.h, tested on the bytes as they lie on disk.
//
// The check reads the file with plain reads of its own (no pager, no lock,
// no recovery), so it works on any bytes, including files other programs
// wrote or damaged ones; it never writes. Its walk is bounded (each node is
// visited once, descents stop at the height and at 64 levels), so it ends
// on every input.
#ifndef KEYEDFILE_VERIFY_H_
#define KEYEDFILE_VERIFY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kf {

// One broken rule: the node it was found in (-1: the header or the file as
// a whole) and what is wrong, in words.
struct Problem {
  int node = -1;
  std::string text;
};

struct VerifyReport {
  // False when the file could not be opened or read at all.
  bool readable = false;
  // Every broken rule found, in the order the walk met them (at most
  // kMaxProblems, the last then saying that the check stopped).
  std::vector<Problem> problems;
  // What departs from the layout without making the file any less usable
  // (at most kMaxProblems): a spare node that is not all zero bytes, whose
  // bytes no program reads, as a node is written whole when it is taken
  // into use.
  std::vector<Problem> warnings;

  bool sound() const { return readable && problems.empty(); }
};

inline constexpr std::size_t kMaxProblems = 200;

// Checks the keyed file at `path`.
VerifyReport verifyFile(const std::string& path);
// Checks the bytes of a keyed file held in memory.
VerifyReport verifyBytes(const std::uint8_t* data, std::size_t size);

}  // namespace kf

#endif  // KEYEDFILE_VERIFY_H_
