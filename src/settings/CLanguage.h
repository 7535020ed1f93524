#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The texts of one language pack: "Languages/<name>/Main.xml" in the program
// folder, read into ten sections of lines that readers take by index.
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
        SectionCount
    };

    // Thrown by Line() for a line the section does not have. It never leaves
    // a reader: readers run their labelling through RunLabelling
    // (settings/Labelling.h), which turns it into the invalid-argument box.
    struct MissingLine {
        Section section;
        int index;
    };

    // The longest line kept, in UTF-16 units; longer lines are cut.
    static constexpr int maxLineLength = 2047;

    CLanguage();
    virtual ~CLanguage();

    // Appends the pack's lines to the sections (it does not empty them) and
    // sets `name`. Returns false, changing nothing, when the file is missing,
    // does not parse, or is not a "Language" root with "Version" "2.5".
    bool Load(const QString& packName);
    // Empties the ten sections; `name` stays.
    void Clear();
    // Line `index` of `section`; throws MissingLine when there is none.
    const QString& Line(Section section, int index) const;

    static const char* SectionElement(Section section);

    QString programFolder; // ends with "/"
    std::array<QStringList, SectionCount> sections;
    QString name;
};
