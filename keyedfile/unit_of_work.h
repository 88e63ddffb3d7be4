// UnitOfWork: changes of several operations, on one keyed file or several,
// made durable together.
//
// While a unit is open, every changing KeyedFile operation of the process
// (add, store, replace, updateCurrent, deleteCurrent, deleteEntry,
// newRecordId, setNextRecordId), through any handle, belongs to it. Each
// operation checks, changes and returns its status as it does outside a
// unit, and every later read, through any handle of the process, sees its
// changes; an operation that fails takes back only itself, and the unit
// goes on. Nothing reaches the disk until commit().
//
// commit() writes the changes of every file the unit changed. The files of
// one directory share one commit log: their changes go out in one write
// with one commit record and one flush, and a crash or power cut at any
// instant leaves all of them or none. Files in several directories are
// committed one directory after the other, one flush each: atomicity then
// holds per directory, not across directories.
//
// rollback(), and the end of a unit still open (its destructor, or the
// emergency end of a run in kf::closeAllFiles, which exit() reaches without
// unwinding the stack), puts every file back as it was when the unit
// began.
//
// Creating, opening and closing a file are not part of a unit: a file
// created inside one exists at once, and a file closed while the unit has
// changes in it stays open in the engine until the unit ends.
//
// One unit at a time: opening a second one while one is open is a
// programming error. It asserts; without assertions the second unit never
// opens (its commit() returns kNoUnit) and the first goes on.
#ifndef KEYEDFILE_UNIT_OF_WORK_H_
#define KEYEDFILE_UNIT_OF_WORK_H_

#include "keyedfile/keyed_file.h"

namespace kf {

class UnitOfWork {
 public:
  // Opens the unit.
  UnitOfWork();
  // Rolls the unit back when it is still open.
  ~UnitOfWork();
  UnitOfWork(const UnitOfWork&) = delete;
  UnitOfWork& operator=(const UnitOfWork&) = delete;

  // Makes the changes of every file durable and ends the unit. Returns 0,
  // or the I/O status of the write or flush that failed; every file is then
  // as before the unit (with files in several directories: those of the
  // directories committed before the failure keep the unit's changes).
  // kNoUnit when this unit is not open.
  [[nodiscard]] Status commit();
  // Puts every file back as it was when the unit began and ends the unit;
  // nothing when it is not open.
  void rollback();
  // Whether this unit is the open one.
  bool isOpen() const;
};

// Rolls back the unit that is open, if any, without waiting for its owner.
// For the emergency end of a run: called before anything else is written,
// it keeps those writes out of the unit.
void rollbackOpenUnit();

}  // namespace kf

#endif  // KEYEDFILE_UNIT_OF_WORK_H_
