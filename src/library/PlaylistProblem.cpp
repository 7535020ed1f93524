/*
 * Turns a failure code and its detail into an English sentence, and judges from a file's first
 * bytes whether it can be a playlist. SniffContent is used on the head of a file before importing
 * it.
 */
#include "library/PlaylistProblem.h"

// Sentences without %1 drop the detail; a value outside the switch returns the bare detail.
QString DescribeFailure(const PlaylistFailure& f)
{
    const QString& d = f.detail;
    switch (f.problem) {
    case PlaylistProblem::None:
        return {};
    case PlaylistProblem::InvalidAddress:
        return QStringLiteral("Only http and https addresses can be downloaded: %1").arg(d);
    case PlaylistProblem::NotFound:
        return QStringLiteral("The server has no playlist at this address (not found).");
    case PlaylistProblem::HttpError:
        return QStringLiteral("The server refused the request (HTTP %1).").arg(d);
    case PlaylistProblem::ConnectionRefused:
        return QStringLiteral("The server refused the connection.");
    case PlaylistProblem::HostNotFound:
        return QStringLiteral("The server name %1 was not found.").arg(d);
    case PlaylistProblem::TlsFailure:
        return QStringLiteral("A secure connection to the server could not be made: %1").arg(d);
    case PlaylistProblem::Timeout:
        return QStringLiteral("The server stopped sending data.");
    case PlaylistProblem::TooLarge:
        return QStringLiteral("The playlist is larger than %1.").arg(d);
    case PlaylistProblem::TooManyRedirects:
        return QStringLiteral("The server redirected too many times.");
    case PlaylistProblem::RedirectRefused:
        return QStringLiteral("The server redirected to an address that is not allowed.");
    case PlaylistProblem::NotAPlaylist:
        return QStringLiteral("This is not a playlist (%1).").arg(d);
    case PlaylistProblem::NetworkError:
        return QStringLiteral("The download failed: %1").arg(d);
    case PlaylistProblem::CannotRead:
        return QStringLiteral("The playlist file could not be read: %1").arg(d);
    case PlaylistProblem::LibraryError:
        return QStringLiteral("The library could not be written: %1").arg(d);
    case PlaylistProblem::Cancelled:
        return QStringLiteral("Cancelled.");
    case PlaylistProblem::Stream:
        return QStringLiteral("This is a stream, not a list of channels.");
    }
    return d;
}

ContentKind SniffContent(QByteArrayView head)
{
    // A UTF-8 byte order mark is skipped before the test.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    qsizetype start = 0;
    // Each byte is tested as a code point, so besides ASCII whitespace, 0x85 and 0xA0 count as
    // space too.
    while (start < head.size() && QChar::isSpace(uchar(head[start])))
        ++start;
    head = head.sliced(start);
    // Only a byte order mark and whitespace: Empty.
    if (head.isEmpty())
        return ContentKind::Empty;
    // "#EXTM3U" in any case decides at once; nothing else is checked.
    if (head.size() >= 7 && QByteArrayView(head.first(7)).compare("#EXTM3U", Qt::CaseInsensitive) == 0)
        return ContentKind::Playlist;
    // A leading '<' marks markup such as HTML or XML.
    if (head.front() == '<')
        return ContentKind::Html;
    // Any NUL byte means Binary; other control bytes except tab, newline, carriage return and form
    // feed are counted.
    qsizetype controls = 0;
    for (char c : head) {
        const auto u = uchar(c);
        if (u == 0)
            return ContentKind::Binary;
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++controls;
    }
    // Binary when more than one byte in 20 is a control: of 100 bytes, 6 controls give 120 > 100,
    // Binary; 5 give 100, not greater, Playlist. Text without the header still passes.
    return controls * 20 > head.size() ? ContentKind::Binary : ContentKind::Playlist;
}
