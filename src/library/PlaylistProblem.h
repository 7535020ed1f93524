#pragma once

#include <QByteArrayView>
#include <QString>

// Why reading a playlist failed, as a code the window can translate, and
// the detail (a status code, a host name, the library's message) beside it.
// Library.db keeps the code by number: new problems go at the end.
enum class PlaylistProblem {
    None,
    InvalidAddress,    // not an http(s) address
    NotFound,          // 404 or 410
    HttpError,         // another error status; detail: the code
    ConnectionRefused,
    HostNotFound,
    TlsFailure,
    Timeout,           // no data for too long
    TooLarge,
    TooManyRedirects,
    RedirectRefused,   // to a less safe or unknown scheme
    NotAPlaylist,      // an HTML page, an empty answer or binary data
    NetworkError,      // anything else the network reports; detail: its text
    CannotRead,        // a local file that cannot be read
    LibraryError,      // Library.db could not be written
    Cancelled,
    Stream,            // a stream's own playlist (HLS), not a list of channels
};

struct PlaylistFailure {
    PlaylistProblem problem = PlaylistProblem::None;
    QString detail;
    explicit operator bool() const { return problem != PlaylistProblem::None; }
};

// A plain English sentence for the failure, for the log and until the
// language packs carry these texts.
QString DescribeFailure(const PlaylistFailure& failure);

// What the first bytes of a file or an answer look like.
enum class ContentKind { Playlist, Empty, Html, Binary };
ContentKind SniffContent(QByteArrayView head);
