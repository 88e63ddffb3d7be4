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
// Units nest: a unit opened while another is open joins it, so a routine
// that is atomic on its own stays atomic inside a larger unit. The unit
// opened first (the outermost) owns the changes; a joined unit's commit()
// writes nothing and reports success, and its changes reach the disk with
// the outermost unit's commit. A joined unit that ends without commit()
// (rollback or destructor) rolls back the whole outermost unit at once,
// since its own changes cannot be told from the rest: every file is then as
// before the outermost unit, and the outermost unit is marked failed.
// Whatever is changed after that point is dropped too, and the outermost
// unit's commit() writes nothing and returns kRolledBack. The caller that
// sees a joined routine fail therefore gives the whole document up, which
// is what a document made of several routines needs.
#ifndef KEYEDFILE_UNIT_OF_WORK_H_
#define KEYEDFILE_UNIT_OF_WORK_H_

#include <cstdint>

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

  // The outermost unit: makes the changes of every file durable and ends
  // the unit. Returns 0, or the I/O status of the write or flush that
  // failed; every file is then as before the unit (with files in several
  // directories: those of the directories committed before the failure
  // keep the unit's changes). kRolledBack, with nothing written, when a
  // joined unit rolled the unit back.
  // A joined unit: ends its part and returns 0, or kRolledBack when the
  // outermost unit has already been rolled back by another joined unit.
  // kNoUnit when this unit is not open.
  [[nodiscard]] Status commit();
  // Puts every file back as it was when the outermost unit began; ends this
  // unit, and the outermost one too when this is it (a joined unit leaves
  // the outermost one open and failed). Nothing when it is not open.
  void rollback();
  // Whether this unit is open: not yet committed or rolled back, and its
  // outermost unit not ended.
  bool isOpen() const;
  // Whether this unit joined one that was open already.
  bool joined() const { return joined_; }

 private:
  std::uint64_t serial_;  // which outermost unit this one belongs to
  bool joined_;
  bool ended_ = false;
};

// Rolls back the unit that is open, if any, without waiting for its owner.
// For the emergency end of a run: called before anything else is written,
// it keeps those writes out of the unit.
void rollbackOpenUnit();

}  // namespace kf

#endif  // KEYEDFILE_UNIT_OF_WORK_H_
