/*
 * Checks the streamlength helpers against facts the engine reports for each kind of stream.
 * IsFinite tells files and on-demand playlists from live streams, and ReadToTheEnd decides whether
 * what was read counts as reaching the end of an estimated duration.
 */
#include "player/StreamLength.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct FiniteCase {
    const char* name;
    StreamFacts facts;
    bool finite;
};
void PrintTo(const FiniteCase& c, std::ostream* os) { *os << c.name; }

class StreamLengthFinite : public ::testing::TestWithParam<FiniteCase> {};

TEST_P(StreamLengthFinite, TellsFilesFromLiveStreams)
{
    // Going by the table, no case with a zero first figure is finite, and an hls or dash case is
    // finite only with its flag set.
    EXPECT_EQ(streamlength::IsFinite(GetParam().facts), GetParam().finite);
}

// What the engine reports for each kind of stream served over http.
const FiniteCase finiteCases[] = {
    {"LiveTransportStream", {0.82, false, -1, "mpegts"}, false},
    {"FileWithoutByteRanges", {8.0, false, 145324, "mpegts"}, true},
    {"FileWithByteRanges", {8.02, true, 82223, "mov,mp4,m4a,3gp,3g2,mj2"}, true},
    {"OnDemandPlaylist", {8.0, true, 321, "hls"}, true},
    // The size is the playlist's own: a live playlist is no file.
    {"LivePlaylist", {0.24, false, 281, "hls"}, false},
    {"LiveManifest", {3.0, false, 900, "dash"}, false},
    {"NoDurationYet", {0, true, 1000, "mpegts"}, false},
};

INSTANTIATE_TEST_SUITE_P(Streams, StreamLengthFinite, ::testing::ValuesIn(finiteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The allowance accepts 7.4 of 8 s (0.6 short) and 3540 of 3600 s (60 short), but not 2.7 of 8 or
// 3400 of 3600 (200 short); reading past the estimate counts as the end.
TEST(StreamLength, ReadToTheEndAllowsForAnEstimatedDuration)
{
    EXPECT_TRUE(streamlength::ReadToTheEnd(8.0, 8.0));
    EXPECT_TRUE(streamlength::ReadToTheEnd(7.4, 8.0));
    EXPECT_TRUE(streamlength::ReadToTheEnd(8.0, 4.3)) << "an underestimate";
    EXPECT_FALSE(streamlength::ReadToTheEnd(2.7, 8.0));
    EXPECT_FALSE(streamlength::ReadToTheEnd(-1, 8.0)) << "nothing read";
    EXPECT_TRUE(streamlength::ReadToTheEnd(3540, 3600)) << "2 % of an hour";
    EXPECT_FALSE(streamlength::ReadToTheEnd(3400, 3600));
}

} // namespace
