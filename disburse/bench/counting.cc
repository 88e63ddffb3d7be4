// The wrapped calls. The linker sends every call of a wrapped symbol made
// outside its own object file to __wrap_<symbol>, and __real_<symbol> is the
// original; KeyedFile's changing operations do not call one another, so
// each operation a caller asks for is counted once. A member function is
// called with the object as its first argument, which the declarations
// below spell out.
#include "disburse/bench/counting.h"

#include <atomic>
#include <cstdint>
#include <string_view>

#include "keyedfile/keyed_file.h"

namespace {

std::atomic<long> gFileFlushes{0};
std::atomic<long> gDirectoryFlushes{0};
std::atomic<long> gChanges{0};

[[nodiscard]] kf::Status counted(kf::Status s) {
  if (s == kf::kOk) ++gChanges;
  return s;
}

}  // namespace

DiskCounts diskCounts() { return {gFileFlushes.load(), gDirectoryFlushes.load(), gChanges.load()}; }

void resetDiskCounts() {
  gFileFlushes = 0;
  gDirectoryFlushes = 0;
  gChanges = 0;
}

using View = std::string_view;
using Id = std::int32_t;

extern "C" {
int __real_fdatasync(int fd);
int __real_fsync(int fd);
int __wrap_fdatasync(int fd) {
  ++gFileFlushes;
  return __real_fdatasync(fd);
}
int __wrap_fsync(int fd) {
  ++gDirectoryFlushes;
  return __real_fsync(fd);
}

// KeyedFile::add, store, replace (index, key, record id, data, length).
kf::Status __real__ZN2kf9KeyedFile3addEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile*, int, View, Id, const void*, int);
kf::Status __real__ZN2kf9KeyedFile5storeEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile*, int, View, Id, const void*, int);
kf::Status __real__ZN2kf9KeyedFile7replaceEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile*, int, View, Id, const void*, int);
// KeyedFile::updateCurrent (index, data, length), deleteCurrent (index),
// deleteEntry (index, key, record id), newRecordId (), setNextRecordId (id).
kf::Status __real__ZN2kf9KeyedFile13updateCurrentEiPKvi(kf::KeyedFile*, int, const void*, int);
kf::Status __real__ZN2kf9KeyedFile13deleteCurrentEi(kf::KeyedFile*, int);
kf::Status __real__ZN2kf9KeyedFile11deleteEntryEiSt17basic_string_viewIcSt11char_traitsIcEEi(
    kf::KeyedFile*, int, View, Id);
kf::Status __real__ZN2kf9KeyedFile11newRecordIdEv(kf::KeyedFile*);
kf::Status __real__ZN2kf9KeyedFile15setNextRecordIdEi(kf::KeyedFile*, Id);

kf::Status __wrap__ZN2kf9KeyedFile3addEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile* f, int index, View key, Id id, const void* data, int length) {
  return counted(__real__ZN2kf9KeyedFile3addEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
      f, index, key, id, data, length));
}
kf::Status __wrap__ZN2kf9KeyedFile5storeEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile* f, int index, View key, Id id, const void* data, int length) {
  return counted(__real__ZN2kf9KeyedFile5storeEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
      f, index, key, id, data, length));
}
kf::Status __wrap__ZN2kf9KeyedFile7replaceEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
    kf::KeyedFile* f, int index, View key, Id id, const void* data, int length) {
  return counted(__real__ZN2kf9KeyedFile7replaceEiSt17basic_string_viewIcSt11char_traitsIcEEiPKvi(
      f, index, key, id, data, length));
}
kf::Status __wrap__ZN2kf9KeyedFile13updateCurrentEiPKvi(kf::KeyedFile* f, int index,
                                                        const void* data, int length) {
  return counted(__real__ZN2kf9KeyedFile13updateCurrentEiPKvi(f, index, data, length));
}
kf::Status __wrap__ZN2kf9KeyedFile13deleteCurrentEi(kf::KeyedFile* f, int index) {
  return counted(__real__ZN2kf9KeyedFile13deleteCurrentEi(f, index));
}
kf::Status __wrap__ZN2kf9KeyedFile11deleteEntryEiSt17basic_string_viewIcSt11char_traitsIcEEi(
    kf::KeyedFile* f, int index, View key, Id id) {
  return counted(__real__ZN2kf9KeyedFile11deleteEntryEiSt17basic_string_viewIcSt11char_traitsIcEEi(
      f, index, key, id));
}
kf::Status __wrap__ZN2kf9KeyedFile11newRecordIdEv(kf::KeyedFile* f) {
  return counted(__real__ZN2kf9KeyedFile11newRecordIdEv(f));
}
kf::Status __wrap__ZN2kf9KeyedFile15setNextRecordIdEi(kf::KeyedFile* f, Id id) {
  return counted(__real__ZN2kf9KeyedFile15setNextRecordIdEi(f, id));
}
}  // extern "C"
