#pragma once

#include <QString>
#include <vector>

// One channel read from a channel list, before it is stored in a catalogue.
struct ChannelEntry {
    QString name;
    QString url;     // the playable address, plain text
    QString genre;
    QString country;
    int line = 0;    // line of the source file, for messages
    int nameLine = 0; // line the name was read from, when not `line`
};

// A parsed channel list, or the first reason it could not be used.
struct ChannelList {
    std::vector<ChannelEntry> channels;
    QString error; // "line N: ..." or a description; empty on success

    bool ok() const { return error.isEmpty(); }
};
