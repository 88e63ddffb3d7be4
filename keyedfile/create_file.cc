// The engine's own files and new keyed files made whole; see create_file.h.
#include "keyedfile/create_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kf {

namespace {

constexpr char kOwnPrefix[] = ".kf-";
// Names tried before giving up: other processes would have to take them all.
constexpr int kNameAttempts = 16;

[[nodiscard]] Status writeStatus(int err) { return err == ENOSPC ? kShortWrite : kWriteFailed; }

// Writes the bytes at the start of the new file and flushes them.
[[nodiscard]] Status fill(File* file, const std::uint8_t* bytes, std::size_t size) {
  std::size_t written = 0;
  const int err = file->writeAt(0, bytes, size, &written);
  if (err != 0) return writeStatus(err);
  return file->sync() == 0 ? kOk : kSyncFailed;
}

// Without links the file is made at its name and written there.
[[nodiscard]] Status createInPlace(Env* env, const std::string& path, const std::uint8_t* bytes,
                                   std::size_t size, std::unique_ptr<File>* out) {
  std::unique_ptr<File> file;
  const int err = env->openFile(path, OpenMode::kCreateNew, &file);
  if (err == EEXIST) return kExists;
  if (err != 0) return kCannotOpen;
  Status s = file->lockExclusive() == 0 ? fill(file.get(), bytes, size) : kCannotOpen;
  if (s == kOk && env->syncDir(dirOf(path)) != 0) s = kSyncFailed;
  if (s != kOk) {
    file.reset();
    (void)env->removeFile(path);  // best effort: the create has failed either way
    (void)env->syncDir(dirOf(path));
    return s;
  }
  *out = std::move(file);
  return kOk;
}

}  // namespace

bool isOwnFileName(const std::string& name, const char* suffix) {
  const std::size_t p = sizeof kOwnPrefix - 1;
  const std::size_t s = std::strlen(suffix);
  return name.size() > p + s && name.compare(0, p, kOwnPrefix) == 0 &&
         name.compare(name.size() - s, s, suffix) == 0;
}

Status createOwnFile(Env* env, const std::string& dir, const char* suffix, std::string* path,
                     std::unique_ptr<File>* out) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::uint32_t tag = 0;
    env->randomBytes(&tag, sizeof tag);
    char name[64];
    std::snprintf(name, sizeof name, "%s%llu-%08x%s", kOwnPrefix,
                  static_cast<unsigned long long>(env->processId()), tag, suffix);
    std::string candidate = joinPath(dir, name);
    std::unique_ptr<File> file;
    const int err = env->openFile(candidate, OpenMode::kCreateNew, &file);
    if (err == EEXIST) continue;
    if (err != 0) return kCannotOpen;
    // Until the lock is taken another process may take the new name for one
    // left by a dead process and remove it; then the name no longer leads
    // to this file and another name is tried.
    FileId mine;
    FileId named;
    if (file->lockExclusive() != 0 || file->identity(&mine) != 0 ||
        env->fileIdOf(candidate, &named) != 0 || !(mine == named)) {
      continue;
    }
    *path = std::move(candidate);
    *out = std::move(file);
    return kOk;
  }
  return kCannotOpen;
}

Status createWholeFile(Env* env, const std::string& path, const std::uint8_t* bytes,
                       std::size_t size, std::unique_ptr<File>* out) {
  // An existing file is refused before anything is made beside it; the
  // link below refuses one that appears meanwhile.
  std::unique_ptr<File> existing;
  if (env->openFile(path, OpenMode::kExisting, &existing) == 0) return kExists;
  const std::string dir = dirOf(path);
  std::string temporary;
  std::unique_ptr<File> file;
  Status s = createOwnFile(env, dir, kNewFileSuffix, &temporary, &file);
  if (s != kOk) return s;
  s = fill(file.get(), bytes, size);
  const int linked = s == kOk ? env->linkFile(temporary, path) : 0;
  if (linked == ENOSYS) {
    file.reset();
    (void)env->removeFile(temporary);
    return createInPlace(env, path, bytes, size, out);
  }
  if (linked != 0) s = linked == EEXIST ? kExists : kWriteFailed;
  // The temporary name goes whatever happened; one that stays after a
  // failure here is removed by a later recovery.
  (void)env->removeFile(temporary);
  if (s == kOk && env->syncDir(dir) != 0) {
    s = kSyncFailed;
    (void)env->removeFile(path);  // best effort: the create has failed either way
    (void)env->syncDir(dir);
  }
  if (s != kOk) return s;
  *out = std::move(file);
  return kOk;
}

}  // namespace kf
