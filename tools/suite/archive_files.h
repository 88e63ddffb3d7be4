// The history files that only grow, and their archives.
//
// The transaction file and the vendor and tenant check histories take a
// record for every posting and never give one up: a data set kept for
// years fills them up to the node limit of the format. `suite archive`
// moves the records dated before a given day out of each into an archive
// file beside it: a keyed file of the same format, named by
// archiveFilePath ("transa.fle" has "transa-archive.fle"), whose records
// keep their indexes, keys, record ids and data, so `fle` reads it as any
// other and `suite export` reads it with the live file (export_files.h).
//
// A record moves whole: its entry under the primary index and every entry
// of the secondary index that carries its record id (HistoryLayout). Each
// step moves up to kDocumentsPerStep records, and the rest of the document
// the last of them belongs to (the transactions of one check or receipt), in
// one unit of work: the archive gets them and the live file loses them in
// one commit of their directory, so a crash leaves every document in one
// file or the other, whole, and a run stopped midway is simply run again. A
// record already in the archive (a live file brought back from a backup) is
// stored over the one there. The archive is made when the first record
// moves.
#ifndef TOOLS_SUITE_ARCHIVE_FILES_H_
#define TOOLS_SUITE_ARCHIVE_FILES_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"

// The archive of the data file at `path`: the same directory and name with
// "-archive" before ".fle".
std::string archiveFilePath(const std::string& path);

// Whether a file is at `path`, through the default environment.
bool fileExists(const std::string& path);

// What makes up a document of a history file.
struct HistoryLayout {
  const char* baseName;    // "trans"
  int primaryIndex;        // the record
  int secondaryIndex;      // entries under the record's id; 0 when the file has none
  int dateField;           // the record's date, MMDDYY
  const char* documents;   // what the report calls them
  // The fields a record shares with the other records of the document it
  // belongs to, which lie next to it in the primary index (a check's or a
  // receipt's transactions: source, number, date, name); 0 from where the
  // list ends, and all 0 where each record is a document of its own.
  int documentFields[4];
};

// The three history files: transactions (index 1 and the key of index 3),
// vendor checks (index 1 and the check number of index 2) and tenant
// checks (index 1).
extern const HistoryLayout kHistoryFiles[3];

// Records moved in one step (one unit of work, one flush), the document of
// the last one made whole. Tests make it small so that a run takes many
// steps.
inline constexpr int kDocumentsPerStep = 256;
void setDocumentsPerStep(int documents);

struct ArchiveRun {
  bool found = false;     // the live file was there
  bool archived = false;  // the archive is there (made now or by a run before)
  long moved = 0;         // records moved into the archive
  long kept = 0;          // records left, dated on or after the day (or undated)
};

// Moves every record of the history file at `live` whose date lies before
// `before` (a valid MMDDYY date) into `archive`, made when absent. False
// with a message in `problem` when a file cannot be opened (a missing live
// file is no problem: `found` stays false) or a step is refused; the steps
// committed before stay done.
bool archiveHistory(const std::string& live, const std::string& archive, const HistoryLayout& layout,
                    std::string_view before, ArchiveRun* run, std::string* problem);

#endif  // TOOLS_SUITE_ARCHIVE_FILES_H_
