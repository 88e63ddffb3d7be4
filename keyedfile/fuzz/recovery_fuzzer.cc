// Fuzz target: any bytes as the commit log a crashed process left beside a
// keyed file. Opening the file reads the log and either applies it or keeps
// it and refuses the file; then the file is walked, changed and checked.
// Nothing may crash, read outside its buffers or hang, and the file must
// still be there afterwards.
//
// Input: a 4-byte little-endian word whose low 31 bits are a length n, then
// n bytes of the keyed file (fewer when the input ends first), then the
// bytes of the log. Unless the word's top bit is set, the checksums of the
// log's header and records are first made right for the bytes they cover,
// so that a changed record reaches the checks behind the checksums instead
// of ending the log. The seed corpus holds files and logs as the engine
// leaves them after a crash.
//
// Every input gets a disk of its own in memory, as in open_walk_fuzzer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyedfile/crc32c.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace {

constexpr char kFile[] = "/fuzz/a.fle";
// The name a process with id 7 gives its log: its lock is free, so the
// log counts as left by a process that has ended.
constexpr char kLog[] = "/fuzz/.kf-7-0000abcd.wal";

// Sets the header's checksum and each record's chained checksum to what a
// reader computes, as far as the record lengths lead.
void fixChecksums(std::string* log) {
  if (log->size() < static_cast<std::size_t>(kf::kLogHeaderSize)) return;
  auto* bytes = reinterpret_cast<std::uint8_t*>(log->data());
  std::uint32_t chain = kf::crc32c(0, bytes, kf::kLogHeaderCrc);
  kf::put32(bytes + kf::kLogHeaderCrc, chain);
  std::size_t pos = kf::kLogHeaderSize;
  while (log->size() - pos >= static_cast<std::size_t>(kf::kRecordHeaderSize + kf::kRecordCrcSize)) {
    std::uint8_t* rec = bytes + pos;
    const std::size_t payload = kf::get32(rec + kf::kRecPayloadLength);
    const std::size_t room = log->size() - pos - kf::kRecordHeaderSize - kf::kRecordCrcSize;
    if (payload > room) return;
    const std::size_t body = kf::kRecordHeaderSize + payload;
    std::uint8_t previous[4];
    kf::put32(previous, chain);
    chain = kf::crc32c(kf::crc32c(0, previous, 4), rec, body);
    kf::put32(rec + body, chain);
    pos += body + kf::kRecordCrcSize;
  }
}

void walk(kf::KeyedFile& file, int index, long limit) {
  static char buffer[kf::kMaxDataLength];
  long steps = 0;
  for (kf::Status s = file.first(index, buffer, sizeof buffer); s == 0;
       s = file.next(index, buffer, sizeof buffer)) {
    if (++steps > limit) std::abort();  // a walk that does not end
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t word = kf::get32(data);
  std::size_t fileLength = word & 0x7fffffffu;
  if (fileLength > size - 4) fileLength = size - 4;
  const char* bytes = reinterpret_cast<const char*>(data) + 4;
  std::string log(bytes + fileLength, size - 4 - fileLength);
  if ((word & 0x80000000u) == 0) fixChecksums(&log);
  kf::FaultEnv disk;
  disk.setContents(kFile, std::string(bytes, fileLength));
  disk.setContents(kLog, log);

  {
    kf::KeyedFile file(&disk);
    std::string recovered;
    if (file.open(kFile) == kf::kOk && disk.contents(kFile, &recovered)) {
      // No walk may take more steps than the file, as recovery left it and
      // with the node the add below may split off, can hold entries.
      const long limit = static_cast<long>(recovered.size() / kf::kBlockSize + 2) * kf::kMaxEntriesPerNode;
      for (int index : {1, 2, 3}) walk(file, index, limit);
      // Only that nothing crashes or hangs counts here, not the statuses.
      const std::string record(300, 'r');
      (void)file.add(1, "K05a", 7, record.data(), static_cast<int>(record.size()));
      (void)file.deleteEntry(1, "K05a", 7);
      walk(file, 1, limit + 2);
    }
  }
  kf::closeAllFiles();
  kf::dropAllFiles(&disk);

  std::string after;
  if (!disk.contents(kFile, &after)) std::abort();  // nothing removes the file
  (void)kf::verifyBytes(reinterpret_cast<const std::uint8_t*>(after.data()), after.size());
  return 0;
}
