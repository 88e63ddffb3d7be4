// Folding logs left by ended processes; see recovery.h.
#include "keyedfile/recovery.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "keyedfile/create_file.h"
#include "keyedfile/log.h"

namespace kf {

namespace {

bool changesSomething(const LoggedFile& f) {
  return !f.blocks.empty() || f.hasHeader || f.nodeCount >= 0;
}

bool holdsChangesFor(const std::vector<LoggedFile>& files, const FileId& id) {
  return std::any_of(files.begin(), files.end(),
                     [&](const LoggedFile& f) { return f.id == id && changesSomething(f); });
}

// Folds the log at `path`, whose lock `log` holds, and removes it. The
// files it changes stay locked until the log is gone, so nobody changes one
// of them while the log could still be replayed. `*blocked` when one of its
// files cannot be locked: then nothing is written or removed.
[[nodiscard]] Status foldStaleLog(Env* env, const std::string& dir, const std::string& path,
                                  std::unique_ptr<File> log, File* opening, const FileId& openingId,
                                  bool fresh, const std::vector<LoggedFile>& files, bool* blocked) {
  std::vector<std::unique_ptr<File>> others;  // locked until the log is gone
  std::vector<std::pair<File*, const LoggedFile*>> targets;
  *blocked = false;
  for (const LoggedFile& f : files) {
    if (!changesSomething(f)) continue;
    if (f.id == openingId) {
      if (!fresh) targets.emplace_back(opening, &f);
      continue;
    }
    std::unique_ptr<File> file;
    int err = env->openFile(joinPath(dir, f.name), OpenMode::kExisting, &file);
    if (err == ENOENT) continue;  // the file is gone: nothing to bring up to date
    FileId id;
    if (err != 0 || file->identity(&id) != 0) {
      *blocked = true;
      return kOk;
    }
    if (!(id == f.id)) continue;  // another file at that name now: never written
    if (file->lockExclusive() != 0) {
      *blocked = true;
      return kOk;
    }
    targets.emplace_back(file.get(), &f);
    others.push_back(std::move(file));
  }
  for (auto [file, logged] : targets) {
    Status s = applyLogged(file, *logged);
    if (s != kOk) return s;
  }
  log.reset();
  if (env->removeFile(path) != 0) return kWriteFailed;
  return env->syncDir(dir) == 0 ? kOk : kSyncFailed;
}

// Removes the temporary of a new file whose process has ended: its lock
// can be taken, or it is a second name of the file being opened, which its
// maker linked before it ended (the caller holds that file's lock, so no
// live process is making it). Held by a live process, it is left alone.
void removeStaleTemporary(Env* env, const std::string& path, const FileId& openingId) {
  std::unique_ptr<File> file;
  if (env->openFile(path, OpenMode::kExisting, &file) != 0) return;
  FileId id;
  if (file->identity(&id) != 0) return;
  if (!(id == openingId) && file->lockExclusive() != 0) return;
  (void)env->removeFile(path);  // while locked, so its maker cannot be misled
}

}  // namespace

Status recoverLogs(Env* env, const std::string& dir, File* opening, const FileId& openingId,
                   bool fresh, const std::vector<std::string>& ownLogs) {
  std::vector<std::string> names;
  if (env->listDir(dir, &names) != 0) return kCannotOpen;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (isOwnFileName(name, kNewFileSuffix)) {
      removeStaleTemporary(env, joinPath(dir, name), openingId);
      continue;
    }
    if (!isLogName(name) || std::find(ownLogs.begin(), ownLogs.end(), name) != ownLogs.end()) {
      continue;
    }
    std::string path = joinPath(dir, name);
    std::unique_ptr<File> log;
    int err = env->openFile(path, OpenMode::kExisting, &log);
    if (err == ENOENT) continue;
    if (err != 0) return kSeekFailed;
    std::vector<LoggedFile> files;
    int lock = log->lockExclusive();
    if (lock != 0) {
      // A running process writes this log, or another one is folding it:
      // only read it, to tell whether the file being opened must wait.
      if (lock != EWOULDBLOCK) return kSeekFailed;
      Status s = readLog(log.get(), &files);
      if (s != kOk) return s;
      if (!fresh && holdsChangesFor(files, openingId)) return kInUse;
      continue;
    }
    Status s = readLog(log.get(), &files);
    if (s != kOk) return s;
    bool blocked = false;
    s = foldStaleLog(env, dir, path, std::move(log), opening, openingId, fresh, files, &blocked);
    if (s != kOk) return s;
    if (blocked && !fresh && holdsChangesFor(files, openingId)) return kInUse;
  }
  return kOk;
}

}  // namespace kf
