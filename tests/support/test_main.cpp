#include "platform/Folders.h"

#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

#ifdef ORVANTIX_TEST_WITH_WINDOWS
#include "gui/Modal.h"

#include <QApplication>
using TestApplication = QApplication;

namespace {
// A test that stands in for the user at popups and dialogs does so only
// until it ends.
class ModalHookReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        modal::SetPopupHook(nullptr);
        modal::SetDialogHook(nullptr);
    }
};
} // namespace
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No sound card is needed to test playback.
    if (qEnvironmentVariableIsEmpty("ORVANTIX_AUDIO_OUTPUT"))
        qputenv("ORVANTIX_AUDIO_OUTPUT", "null");
    // The user's library (Library.db) of every test and of the programs they
    // start lives in a folder of the run, never in the real home.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ORVANTIX_TEST_WITH_WINDOWS
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalHookReset);
#endif
    TestApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    folders::SetProgramFolderForTesting(QStringLiteral(ORVANTIX_PROGRAM_DIR "/"));
    return RUN_ALL_TESTS();
}
