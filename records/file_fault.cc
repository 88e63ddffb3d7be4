#include "records/file_fault.h"

#include "keyedfile/env.h"

std::string fileNameOf(const kf::KeyedFile& file) { return kf::baseOf(file.path()); }
