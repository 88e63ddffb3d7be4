// Folding logs left by ended processes; the rule is in recovery.h.
#include "keyedfile/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "keyedfile/create_file.h"
#include "keyedfile/log.h"

namespace kf {

namespace {

std::string counterOf(const HeaderBytes& header) {
  return std::to_string(get32(header.data() + kHdrChangeCounter));
}

std::string nodeRange(int low, int high) {
  return low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high);
}

// Whether the bytes of `file` are a state the groups of `logged` can have
// left it in; if not, `*why` says what does not fit.
bool fitsLog(File* file, const LoggedFile& logged, std::string* why) {
  std::uint64_t length = 0;
  if (file->size(&length) != 0) {
    *why = "its length cannot be read";
    return false;
  }
  const std::uint64_t blocks = length / kBlockSize;
  const std::uint64_t nodes = blocks == 0 ? 0 : blocks - 1;
  const int most = std::max(logged.firstNodeCount, logged.nodeCount);
  if (nodes < static_cast<std::uint64_t>(logged.firstNodeCount) ||
      nodes > static_cast<std::uint64_t>(most)) {
    *why = "it holds " + std::to_string(nodes) + " nodes, the log knows " +
           nodeRange(logged.firstNodeCount, most);
    return false;
  }

  HeaderBytes header{};
  std::size_t got = 0;
  if (file->readAt(0, header.data(), kHeaderSize, &got) != 0 ||
      got != static_cast<std::size_t>(kHeaderSize)) {
    *why = "its header cannot be read";
    return false;
  }
  if (header != logged.firstHeader &&
      std::find(logged.headers.begin(), logged.headers.end(), header) == logged.headers.end()) {
    const HeaderBytes& last = logged.headers.empty() ? logged.firstHeader : logged.headers.back();
    *why = "its header (change counter " + counterOf(header) +
           ") is none of those the log knows (change counters " + counterOf(logged.firstHeader) +
           (last == logged.firstHeader ? "" : " to " + counterOf(last)) + ")";
    return false;
  }

  Block found;
  Block result;
  for (const auto& [node, logBlock] : logged.blocks) {
    // A node the file did not have yet belonged to no state of it: whatever
    // lies there was written by the log's own groups or by nobody, and the
    // groups' bytes go over zeros.
    if (node < logged.firstNodeCount) {
      const std::uint64_t offset = static_cast<std::uint64_t>(kBlockSize) * (node + 1);
      std::memset(found.bytes, 0, kBlockSize);
      if (file->readAt(offset, found.bytes, kBlockSize, &got) != 0) {
        *why = "node " + std::to_string(node) + " cannot be read";
        return false;
      }
      const auto& sums = logged.sectorSums.at(node);
      for (int s = 0; s < kSectorsPerBlock; ++s) {
        const std::uint32_t sum = sectorSum(found.bytes + s * kSectorSize);
        if (std::find(sums[s].begin(), sums[s].end(), sum) == sums[s].end()) {
          *why = "node " + std::to_string(node) + " holds bytes the log neither wrote nor replaced";
          return false;
        }
      }
    } else {
      std::memset(found.bytes, 0, kBlockSize);
    }
    // Where the groups changed only some bytes, the others come from the
    // file: it must hold them as the groups left them.
    logBlock.over(found, &result);
    if (sectorSumsOf(result.bytes) != logBlock.sums) {
      *why = "node " + std::to_string(node) + " would not come out as the log wrote it";
      return false;
    }
  }
  return true;
}

// The files a log has changes for, as found in its directory.
struct Examination {
  std::vector<std::pair<File*, const LoggedFile*>> targets;
  std::vector<std::unique_ptr<File>> opened;  // with `lockFiles`: locked until the log is gone
  std::vector<std::string> present;            // their paths
  bool blocked = false;  // one of them is held by a running process, or cannot be opened
  std::string misfit;    // the first that does not fit, and why
  std::string why;
};

// Finds and checks the files of `log` in `dir`. The file called
// `openingName` is `opening` (left out when `fresh`); the others are
// opened here, and with `lockFiles` locked.
Examination examine(Env* env, const std::string& dir, const LogContents& log, File* opening,
                    const std::string& openingName, bool fresh, bool lockFiles) {
  Examination e;
  for (const LoggedFile& f : log.files) {
    if (!f.changesSomething()) continue;
    File* file = nullptr;
    const std::string path = joinPath(dir, f.name);
    if (opening != nullptr && f.name == openingName) {
      if (fresh) continue;
      file = opening;
    } else {
      std::unique_ptr<File> found;
      const int err = env->openFile(path, OpenMode::kExisting, &found);
      if (err == ENOENT) continue;  // the file is gone: nothing to bring up to date
      if (err != 0 || (lockFiles && found->lockExclusive() != 0)) {
        e.blocked = true;
        e.misfit = path;
        e.why = "it is in use by another program or cannot be opened";
        return e;
      }
      file = found.get();
      e.opened.push_back(std::move(found));
    }
    e.present.push_back(path);
    std::string why;
    if (e.misfit.empty() && !fitsLog(file, f, &why)) {
      e.misfit = path;
      e.why = why;
    }
    e.targets.emplace_back(file, &f);
  }
  return e;
}

bool holdsChangesFor(const LogContents& log, const std::string& name) {
  return std::any_of(log.files.begin(), log.files.end(), [&](const LoggedFile& f) {
    return f.name == name && f.changesSomething();
  });
}

// Writes the groups of a log whose files all fit it into them, then removes
// the log (still locked through `log` until then).
[[nodiscard]] Status applyAndRemove(Env* env, const std::string& dir, const std::string& path,
                                    std::unique_ptr<File> log, const Examination& e) {
  for (auto [file, logged] : e.targets) {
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
void removeStaleTemporary(Env* env, const std::string& path, File* opening) {
  std::unique_ptr<File> file;
  if (env->openFile(path, OpenMode::kExisting, &file) != 0) return;
  FileId id;
  FileId openingId;
  if (file->identity(&id) != 0 || opening->identity(&openingId) != 0) return;
  if (!(id == openingId) && file->lockExclusive() != 0) return;
  (void)env->removeFile(path);  // while locked, so its maker cannot be misled
}

// The names of the logs in `dir`, in order.
[[nodiscard]] Status logNames(Env* env, const std::string& dir, std::vector<std::string>* names) {
  if (env->listDir(dir, names) != 0) return kCannotOpen;
  std::sort(names->begin(), names->end());
  return kOk;
}

}  // namespace

Status recoverLogs(Env* env, const std::string& dir, File* opening, const std::string& openingName,
                   bool fresh, const std::vector<std::string>& ownLogs) {
  std::vector<std::string> names;
  Status listed = logNames(env, dir, &names);
  if (listed != kOk) return listed;
  for (const std::string& name : names) {
    if (isOwnFileName(name, kNewFileSuffix)) {
      removeStaleTemporary(env, joinPath(dir, name), opening);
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
    LogContents contents;
    int lock = log->lockExclusive();
    if (lock != 0) {
      // A running process writes this log, or another one is folding it:
      // only read it, to tell whether the file being opened must wait.
      if (lock != EWOULDBLOCK) return kSeekFailed;
      Status s = readLog(log.get(), &contents);
      if (s != kOk) return s;
      if (!fresh && holdsChangesFor(contents, openingName)) return kInUse;
      continue;
    }
    Status s = readLog(log.get(), &contents);
    if (s != kOk) return s;
    const bool concerned = !fresh && holdsChangesFor(contents, openingName);
    if (contents.otherVersion != 0) {
      if (!fresh) return kLogConflict;
      continue;
    }
    Examination e = examine(env, dir, contents, opening, openingName, fresh, true);
    if (e.blocked) {
      if (concerned) return kInUse;
      continue;
    }
    if (!e.misfit.empty()) {
      if (concerned) return kLogConflict;
      continue;  // kept: nothing written
    }
    s = applyAndRemove(env, dir, path, std::move(log), e);
    if (s != kOk) return s;
  }
  return kOk;
}

Status inspectLogs(Env* env, const std::string& dir, std::vector<StaleLog>* out) {
  out->clear();
  std::vector<std::string> names;
  Status listed = logNames(env, dir, &names);
  if (listed != kOk) return listed;
  for (const std::string& name : names) {
    if (!isLogName(name)) continue;
    StaleLog stale;
    stale.path = joinPath(dir, name);
    std::unique_ptr<File> log;
    int err = env->openFile(stale.path, OpenMode::kExisting, &log);
    if (err == ENOENT) continue;
    if (err != 0) return kSeekFailed;
    if (log->lockExclusive() != 0) continue;  // a running process holds it
    LogContents contents;
    Status s = readLog(log.get(), &contents);
    if (s != kOk) return s;
    if (contents.otherVersion != 0) {
      stale.otherFormat = true;
      stale.applicable = false;
      stale.misfit = stale.path;
      stale.why = "it is a commit log of another format (version " +
                  std::to_string(contents.otherVersion) + "), which this program cannot read";
    } else {
      Examination e = examine(env, dir, contents, nullptr, std::string(), false, false);
      stale.files = e.present;
      stale.applicable = e.misfit.empty();
      stale.misfit = e.misfit;
      stale.why = e.why;
    }
    out->push_back(std::move(stale));
  }
  return kOk;
}

bool refusesFile(const StaleLog& log, const std::string& name) {
  if (log.applicable) return false;
  if (log.otherFormat) return true;
  return std::any_of(log.files.begin(), log.files.end(),
                     [&name](const std::string& path) { return baseOf(path) == name; });
}

std::string describeKeptLog(const StaleLog& log) {
  return "commit log " + log.path + " is kept: " + log.misfit + ": " + log.why;
}

}  // namespace kf
