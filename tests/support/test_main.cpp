#include "platform/Folders.h"

#ifdef ORVANTIX_TEST_WITH_WINDOWS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No sound card is needed to test playback.
    if (qEnvironmentVariableIsEmpty("ORVANTIX_AUDIO_OUTPUT"))
        qputenv("ORVANTIX_AUDIO_OUTPUT", "null");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
    return RUN_ALL_TESTS();
}
