#pragma once

#include <functional>

#include "bench/benchrun.h"

// The figures of the song import on the benchmark collection:
//   "song import": a thousand new CDs of twelve songs each (and their new artists) written by
//     CollectionImport::run and committed, on a fresh copy of the collection each round, beside
//     raw SQLite inserting the same rows, one transaction per file, with the files' own indexes
//     and search triggers;
//   "music files": ten thousand tagged music files read with audio::scanFolder and proposed as
//     CDs, beside the same files only read whole (QFile::readAll), which shows what TagLib costs.
// Both are scaled with the collection (a collection a hundredth the size imports ten CDs and
// reads a hundred files), so that the smoke run stays short.
namespace songimportbench {

void run(const benchrun::Options& options, benchrun::Scratch& scratch,
         const std::function<bool(const char*)>& wanted);

}  // namespace songimportbench
