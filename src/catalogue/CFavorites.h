#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The user's favourite channels as four parallel lists: entry i of each list
// describes favourite i. A catalogue favourite keeps the Base64 text of the
// channel's stored address in `favoriteData`; a typed-in one keeps its plain
// address in `favoriteUrls`. When both are set, the Data text wins.
//
// The lists live in "Favorites.xml" in the per-user data folder.
class CFavorites {
public:
    static constexpr const char* FileName = "Favorites.xml";
    // The image of a typed-in favourite: the icon of the genre "Other".
    static constexpr int TypedInIcon = 10;

    QStringList favoriteNames;
    QList<int> favoriteIcons;
    QList<QByteArray> favoriteData;
    QStringList favoriteUrls;

    int Size() const { return int(favoriteNames.size()); }
    void Append(const QString& name, int icon, const QByteArray& data, const QString& url);
    // False (and nothing changed) when an index is out of range.
    bool Remove(int i);
    bool Swap(int i, int j);
    void Clear();

    static QString FilePath(const QString& dataFolder);

    // Reads dataFolder + "Favorites.xml", after removing the temporary files
    // that interrupted saves left beside it. On success the lists hold exactly
    // the file's entries; when the file is missing or does not parse, the
    // result is false and the lists are left as they were.
    bool LoadFavorites(const QString& dataFolder);

    // Replaces dataFolder + "Favorites.xml" with the lists, through a
    // temporary file, so that a failure at any point leaves the previous
    // complete file. An existing file that does not parse is first renamed
    // to "Favorites.xml.unreadable-<date and time>"; if that is impossible,
    // nothing is written. Returns false when the file was not replaced;
    // `reason` then says why.
    bool SaveFavorites(const QString& dataFolder, QString* reason = nullptr) const;
};
