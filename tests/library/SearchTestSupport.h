#pragma once

#include "catalogue/ChannelEntry.h"
#include "library/ChannelSearch.h"
#include "library/UserLibrary.h"
#include "support/ScratchFolder.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace librarytest {

// Writes a catalogue file of (name, genre, country) entries.
void WriteCatalogue(const QString& path, const std::vector<ChannelEntry>& channels);

// "Favorites/BBC Two", "Catalogue/BBC One HD", "My list/BBC One": every hit
// in the order shown, with its source.
QStringList Flatten(const SearchResults& results);

// A library in a scratch folder with a catalogue, a playlist and the
// favourites indexed, for search tests.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override;

    QStringList Find(const QString& query, int limit = 50) { return Flatten(Results(query, limit)); }
    SearchResults Results(const QString& query, int limit = 50);
    // Imports `m3u` as the playlist's new copy; the outcome of the import.
    bool Import(const QByteArray& m3u);

    ScratchFolder scratch;
    QString libraryPath;
    QString cataloguePath;
    UserLibrary library;
    qint64 playlistId = 0;
};

} // namespace librarytest
