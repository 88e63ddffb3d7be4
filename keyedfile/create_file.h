// Files the engine makes in a directory of keyed files.
//
// The engine's own files are named ".kf-<process id>-<8 hex digits><suffix>"
// and are locked by the process that made them for as long as it uses
// them, so one whose lock can be taken belongs to a process that has ended:
// the commit logs (suffix ".wal", log.h) and the temporaries of new keyed
// files (suffix ".new").
//
// A new keyed file appears whole or not at all. Created at its name and then
// written, it could be found after a crash with the name but without its
// bytes, and then could be neither opened nor created again. So its bytes
// go into a temporary file of the same directory, locked before anything
// is written and flushed; the temporary then gets the file's name as a
// second link, which fails if the name exists, loses its own name, and the
// directory is flushed. A crash leaves the name absent or naming the whole
// file, and at most a temporary, which recovery removes once its process
// has ended (recovery.h).
#ifndef KEYEDFILE_CREATE_FILE_H_
#define KEYEDFILE_CREATE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"

namespace kf {

inline constexpr char kNewFileSuffix[] = ".new";

// True for the names of the engine's own files that end in `suffix`.
bool isOwnFileName(const std::string& name, const char* suffix);

// Makes a new empty file of the engine's own in `dir`, with a name ending in
// `suffix` that no other file has, and locks it; `*path` gets its path.
// Returns the open file, or kCannotOpen when the directory takes no new file.
[[nodiscard]] Status createOwnFile(Env* env, const std::string& dir, const char* suffix,
                                   std::string* path, std::unique_ptr<File>* out);

// Creates the file `path` holding the `size` bytes at `bytes`, whole or not
// at all, and returns it open and locked. kExists when `path` names a file
// already (which is left alone), kCannotOpen when its directory takes no
// new file, else an I/O status; a failed create leaves no file at `path`.
// An Env that cannot link names (ENOSYS) gets the file made at its name
// directly, without that guarantee.
[[nodiscard]] Status createWholeFile(Env* env, const std::string& path, const std::uint8_t* bytes,
                                     std::size_t size, std::unique_ptr<File>* out);

}  // namespace kf

#endif  // KEYEDFILE_CREATE_FILE_H_
