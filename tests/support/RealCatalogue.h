#pragma once

#include "catalogue/ChannelEntry.h"

#include <QString>

// The real channel list shared beside the project (8,480 channels), turned
// into a catalogue for tests and benchmarks.
namespace realcatalogue {

// Path of the shared channel list; it may be absent on some machines.
QString SourcePath();

// Reads the shared list into `channels` and writes its catalogue to
// `databasePath`. False, with `problem` set, when the list is absent or
// unusable, or the catalogue cannot be written.
bool Build(const QString& databasePath, ChannelList& channels, QString& problem);

} // namespace realcatalogue
