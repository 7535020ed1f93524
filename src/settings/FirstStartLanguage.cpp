/*
 * Maps a locale name to the folder of a shipped language pack. It matches the lowercased language
 * part against a fixed table and falls back on "English".
 */
#include "settings/FirstStartLanguage.h"

#include <QRegularExpression>

namespace firststart {

QString PackForLocale(const QString& localeName)
{
    static const struct {
        const char* language;
        const char16_t* pack;
    } packs[] = {
        {"de", u"Deutsch"}, {"es", u"Español"}, {"fr", u"Français"},
        {"it", u"Italiano"}, {"ru", u"Русский"},
    };
    static const QRegularExpression separators(QStringLiteral("[_\\-.@]"));
    // Takes the part before the first "_", "-", "." or "@", in lower case: "fr-CA" gives "fr" and
    // "DE_de" gives "de". An empty locale matches nothing and gives English.
    const QString language = localeName.section(separators, 0, 0).toLower();
    for (const auto& entry : packs) {
        if (language == QLatin1String(entry.language))
            return QString::fromUtf16(entry.pack);
    }
    return QStringLiteral("English");
}

} // namespace firststart
