#include "keyedfile/compact.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "keyedfile/bulk_build.h"
#include "keyedfile/create_file.h"
#include "keyedfile/env.h"
#include "keyedfile/format.h"
#include "keyedfile/pager.h"
#include "keyedfile/tree.h"
#include "keyedfile/verify.h"

namespace kf {

namespace {

// The file as the pager has it: block 0 as it lies on disk with the
// pager's header over its first bytes, then every node.
[[nodiscard]] Status currentBytes(Env* env, const std::string& path, Pager* pager,
                                  std::vector<std::uint8_t>* out) {
  const int nodes = pager->nodesInFile();
  out->assign(static_cast<std::size_t>(kBlockSize) * (nodes + 1), 0);
  std::unique_ptr<File> file;
  if (env->openFile(path, OpenMode::kExisting, &file) != 0) return kCannotOpen;
  std::size_t got = 0;
  if (file->readAt(0, out->data(), kBlockSize, &got) != 0) return kSeekFailed;
  if (got != static_cast<std::size_t>(kBlockSize)) return kShortRead;
  std::memcpy(out->data(), pager->header(), kHeaderSize);
  for (int n = 0; n < nodes; ++n) {
    const Block* block = nullptr;
    const Status s = pager->node(n, &block);
    if (s != kOk) return s;
    std::memcpy(out->data() + static_cast<std::size_t>(kBlockSize) * (n + 1), block->bytes,
                kBlockSize);
  }
  return kOk;
}

[[nodiscard]] Status writeStatus(int err) { return err == ENOSPC ? kShortWrite : kWriteFailed; }

// Writes `image` into a new temporary file of the engine's own in `dir`
// and flushes it; `*temporary` gets its path. The file is left locked in
// `*file` until the caller lets it go. A failed flush is a failed write
// here: kSyncFailed is kept for the move that is done but not yet durable.
[[nodiscard]] Status writeBeside(Env* env, const std::string& dir,
                                 const std::vector<std::uint8_t>& image, std::string* temporary,
                                 std::unique_ptr<File>* file) {
  Status s = createOwnFile(env, dir, kNewFileSuffix, temporary, file);
  if (s != kOk) return s;
  std::size_t written = 0;
  const int err = (*file)->writeAt(0, image.data(), image.size(), &written);
  if (err != 0) return writeStatus(err);
  return (*file)->sync() == 0 ? kOk : kWriteFailed;
}

}  // namespace

Status compactFile(const std::string& path, Compaction* out) {
  Env* env = Env::defaultEnv();
  std::shared_ptr<Pager> pager;
  Status s = acquirePager(env, path, false, &pager);
  if (s != kOk) return s;
  // Moving another file in under handles of this process, or under changes
  // it has not folded, would lose what they write.
  if (pager.use_count() > 1 || pager->holdsUnfolded()) return kInUse;
  const Tree tree(pager.get());
  s = tree.checkHeader();
  if (s != kOk) return s;

  std::vector<std::uint8_t> bytes;
  s = currentBytes(env, path, pager.get(), &bytes);
  if (s != kOk) return s;
  if (!verifyBytes(bytes.data(), bytes.size()).sound()) return kDamaged;

  ImageBuilder builder;
  builder.setBlockZero(bytes.data());
  s = tree.walkLeaves([&builder](int, const NodeView& view) {
    for (int i = 0; i < view.count(); ++i) {
      const EntryView e = view.entry(i);
      const Status added = builder.add(e.raw, e.rawLength);
      if (added != kOk) return added;
    }
    return kOk;
  });
  if (s != kOk) return s;
  std::vector<std::uint8_t> image;
  s = builder.finish(tree.nextRecordId(), get32(pager->header() + kHdrChangeCounter) + 1, &image);
  if (s != kOk) return s;
  out->nodesBefore = tree.nodeCount();
  out->nodesAfter = get16(image.data() + kHdrNodeCount);

  std::string temporary;
  std::unique_ptr<File> file;
  s = writeBeside(env, dirOf(path), image, &temporary, &file);
  // The old file stays locked (the pager holds it) until the new one has
  // taken its place.
  bool moved = false;
  if (s == kOk) {
    s = moveFileOver(temporary, path);
    moved = s != kWriteFailed;
  }
  file.reset();
  if (!moved && !temporary.empty()) {
    (void)env->removeFile(temporary);  // best effort: a later open in the directory removes it
  }
  return s;
}

}  // namespace kf
