// The language-pack reader. Any Main.xml either loads or is refused; a loaded
// pack's lines respect the length cap without splitting a surrogate pair, and
// with the shipped English pack beside it every message has a text.
#include "FuzzSupport.h"

#include "settings/CLanguage.h"

#include <QFile>

using fuzzsupport::Require;

namespace {

QByteArray ShippedEnglishPack()
{
    QFile file(QStringLiteral(ORVANTIX_SOURCE_DIR "/resources/Languages/English/Main.xml"));
    if (!file.open(QIODevice::ReadOnly))
        fuzzsupport::Fail("cannot read the shipped English pack");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::QuietLogging();
    const QString& folder = fuzzsupport::ScratchFolder();
    static const bool englishWritten = [&folder] {
        fuzzsupport::WriteFile(folder + QStringLiteral("Languages/English/Main.xml"), ShippedEnglishPack());
        return true;
    }();
    (void)englishWritten;
    fuzzsupport::WriteFile(folder + QStringLiteral("Languages/Fuzzed/Main.xml"), fuzzsupport::Bytes(data, size));

    CLanguage language;
    language.programFolder = folder;
    if (!language.Load(QStringLiteral("Fuzzed"))) {
        for (const QStringList& lines : language.sections)
            Require(lines.isEmpty(), "a refused pack left lines");
        return 0;
    }
    for (const QStringList& lines : language.sections) {
        for (const QString& line : lines) {
            Require(line.size() <= CLanguage::maxLineLength, "a line over the cap");
            Require(line.isEmpty() || !line.back().isHighSurrogate(), "a line ends in half a surrogate pair");
        }
    }
    for (int m = 0; m < CLanguage::MessageCount; ++m) {
        try {
            (void)language.Text(CLanguage::Message(m));
        } catch (const CLanguage::MissingLine&) {
            fuzzsupport::Fail("a message without a text although English has it");
        }
    }
    return 0;
}
