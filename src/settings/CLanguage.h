#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The texts of one language pack: "Languages/<name>/Main.xml" in the program
// folder, read into sections of lines that readers take by index.
//
// The section Messages came after the others; a pack without it, or with
// fewer lines, gets the missing ones from the English pack, and from the
// program's own English texts when that cannot be read either.
class CLanguage {
public:
    enum Section {
        MainMenu,
        ContextMenu,
        ChannelDialog,
        LanguageDialog,
        AboutDialog,
        DonateDialog,
        Groups,
        Countries,
        Status,
        AddDialog,
        Messages,
        SectionCount
    };

    // The lines of the section Messages.
    enum Message {
        SettingsNotSaved,    // %1 the file, %2 the reason
        FavoritesNotSaved,   // %1 the file, %2 the reason
        SettingsKeptAside,   // %1 where the unreadable file now is
        PackUnreadable,      // %1 the pack's file
        PackLineMissing,     // %1 the pack's file, %2 the line, %3 the section
        // Told to the desktop while the screen saver is held off.
        ScreenSaverReason,
        AddPlaylistCommand,  // menu item
        PlaylistsTab,
        PlaylistDialogCaption,
        PlaylistNameLabel,
        PlaylistSourceLabel,
        PlaylistBrowse,
        PlaylistNeedsName,
        PlaylistNeedsSource,
        PlaylistFileFilter,  // file chooser filter
        PlaylistOtherGroup,  // channels without a group
        PlaylistDownloadingPercent, // %1 percent
        PlaylistDownloading, // size unknown
        PlaylistImporting,   // %1 channels read so far
        PlaylistNotRefreshed, // %1 the reason
        PlaylistRefresh,
        PlaylistRename,
        PlaylistRemove,
        PlaylistRenameCaption,
        PlaylistRenameLabel,
        PlaylistLibraryNotOpened, // %1 the reason
        PlaylistFailedInvalidAddress, // in PlaylistProblem order; %1 the detail
        PlaylistFailedNotFound,
        PlaylistFailedHttpError,
        PlaylistFailedConnectionRefused,
        PlaylistFailedHostNotFound,
        PlaylistFailedTlsFailure,
        PlaylistFailedTimeout,
        PlaylistFailedTooLarge,
        PlaylistFailedTooManyRedirects,
        PlaylistFailedRedirectRefused,
        PlaylistFailedNotAPlaylist,
        PlaylistFailedNetworkError,
        PlaylistFailedCannotRead,
        PlaylistFailedLibraryError,
        Reconnecting,        // status line; %1 the attempt, from 1
        RecentMenu,          // submenu of the channels played lately
        ClearRecent,
        ResumeLastChannel,   // checkable menu item
        RecentEmpty,         // the recent submenu's only, disabled item when it is empty
        SearchPlaceholder,   // the browser's search field while empty
        SearchNothingFound,  // the search results list without a match
        GuideSourcesCommand, // menu item
        ProgrammeCommand, // menu item
        GuideSourcesCaption,
        GuideAddAddress,
        GuideAddFile,
        GuideRemoveCommand,
        GuideRefreshCommand,
        GuideClose,
        GuideAddressLabel,
        GuideInvalidAddress,
        GuideFileFilter, // file chooser filter
        GuideFromPlaylist, // marks a guide a playlist names
        GuideRead, // %1 programmes, %2 when
        GuideNotRead,
        GuideImporting, // %1 programmes read so far
        GuideFailed, // %1 the reason
        GuideFailedNotFound,
        GuideFailedTooLarge, // %1 the limit
        GuideFailedNotAGuide, // %1 what it is
        GuideNow, // label before the current programme
        GuideNext, // label before the next programme
        ProgrammeCaption, // %1 the channel
        ProgrammeFilter, // placeholder of the filter field
        ProgrammeTime, // column
        ProgrammeTitle, // column
        ProgrammeEpisode, // column
        ProgrammeNoGuide, // %1 the channel
        ProgrammeNothingPlaying,
        PlaylistFileNotOpened, // %1 the file
        PlaylistFailedStream,
        MessageCount
    };

    // Thrown by Line() for a line the section does not have. It never leaves
    // a reader: readers run their labelling through RunLabelling
    // (settings/Labelling.h), which turns it into the invalid-argument box.
    struct MissingLine {
        Section section;
        int index;
        // Names the pack's file and what it lacks, for the user.
        QString detail;
    };

    // The longest line kept, in UTF-16 units; longer lines are cut.
    static constexpr int maxLineLength = 2047;

    CLanguage();
    virtual ~CLanguage();

    // Appends the pack's lines to the sections (it does not empty them) and
    // sets `name`. Returns false, changing only `file`, when the name is not
    // a plain folder name under "Languages", or the file is missing, does
    // not parse, or is not a "Language" root with "Version" "2.5".
    bool Load(const QString& packName);
    // Empties the sections; `name` and `file` stay.
    void Clear();
    // Line `index` of `section`; throws MissingLine when there is none.
    const QString& Line(Section section, int index) const;
    // A line of the section Messages; there always is one.
    const QString& Text(Message message) const;

    static const char* SectionElement(Section section);
    // A name that is one existing folder under `programFolder` + "Languages/":
    // not empty, no "/" or "\", not "." or "..".
    bool IsPackName(const QString& packName) const;
    QString PackFile(const QString& packName) const;

    QString programFolder; // ends with "/"
    std::array<QStringList, SectionCount> sections;
    QString name;
    // The file of the pack whose lines are held; before one loaded, the
    // last file tried.
    QString file;
};
