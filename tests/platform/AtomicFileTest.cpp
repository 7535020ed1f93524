/*
 * Tests of atomicfile::Write and RemoveStaleTemporaries: the mode a new or replaced file ends
 * with, failures that give the system's error text and leave the old file and no temporary behind,
 * and saves killed part way whose leftovers a later cleanup removes. The testing setters choose
 * unnamed or named temporaries, make writes fail after a byte count, or stop a save at a stage;
 * TearDown resets all three, so no setting passes from one test to the next. The parameterised
 * suites run every case both ways of writing.
 */
#include "platform/AtomicFile.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        atomicfile::SetFailAfterBytesForTesting(-1);
        atomicfile::SetUnnamedTemporariesForTesting(true);
        atomicfile::SetStageHookForTesting({});
    }

    QString Target() const { return folder.Path() + "Saved.xml"; }
    // Temporaries are named after the target with a ".tmp-" suffix; only those of Saved.xml are
    // listed.
    QStringList Temporaries() const { return QDir(folder.Path()).entryList({"Saved.xml.tmp-*"}, QDir::Files); }
    QStringList Files() const { return QDir(folder.Path()).entryList(QDir::Files, QDir::Name); }
    // Makes every temporary file look `seconds` old.
    void AgeTemporaries(int seconds = 120) const
    {
        // utimes takes access and modification times, and both are set back by `seconds`.
        const struct timeval then[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
        for (const QString& name : Temporaries())
            ASSERT_EQ(::utimes(QFile::encodeName(folder.Path() + name).constData(), then), 0);
    }

    ScratchFolder folder;
};

mode_t ModeOf(const QString& path)
{
    struct stat st;
    // Permission bits only; 07777, a mode no case expects, stands for a failed stat.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

class UmaskScope {
public:
    // Sets the process umask for the scope and restores the previous one when it ends.
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }

private:
    mode_t previous;
};

// ---- Permissions: both ways of writing, with and without unnamed temporaries.

struct ModeCase {
    const char* label;
    int existing; // -1: no file before the save
    mode_t umask;
    mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.label; }

// A new file gets 0666 less the umask (022 gives 0644); a replaced file keeps its own mode even
// under a stricter umask, as 0640 under 077 shows.
const ModeCase modeCases[] = {
    {"NewFileUnderUmask022", -1, 022, 0644},
    {"NewFileUnderUmask077", -1, 077, 0600},
    {"NewFileUnderUmask002", -1, 002, 0664},
    {"Replaced0600StaysPrivate", 0600, 022, 0600},
    {"Replaced0640KeepsItsModeUnderUmask077", 0640, 077, 0640},
    {"Replaced0664KeepsItsMode", 0664, 022, 0664},
};

class AtomicFileMode : public AtomicFileTest, public ::testing::WithParamInterface<std::tuple<ModeCase, bool>> {};

TEST_P(AtomicFileMode, AReplacedFileKeepsItsModeAndANewOneHonoursTheUmask)
{
    const auto& [c, unnamed] = GetParam();
    atomicfile::SetUnnamedTemporariesForTesting(unnamed);
    if (c.existing >= 0) {
        folder.Write("Saved.xml", "old");
        ASSERT_EQ(::chmod(QFile::encodeName(Target()).constData(), mode_t(c.existing)), 0);
    }
    UmaskScope mask(c.umask);
    QString reason;
    ASSERT_TRUE(atomicfile::Write(Target(), "new", &reason)) << reason.toStdString();
    EXPECT_EQ(folder.Read("Saved.xml"), "new");
    EXPECT_EQ(ModeOf(Target()), c.expected) << std::oct << ModeOf(Target());
    // No temporary is left beside the target after a save that succeeds.
    EXPECT_EQ(Files(), QStringList{"Saved.xml"});
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileMode, ::testing::Combine(::testing::ValuesIn(modeCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label)
                                    + (std::get<1>(info.param) ? "_Unnamed" : "_Named");
                         });

// ---- Failures say why and leave the previous file alone.

struct FailureCase {
    const char* label;
    // Prepares the folder and returns the path to save to.
    std::function<QString(const ScratchFolder&)> prepare;
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

const FailureCase failureCases[] = {
    {"FolderIsAFile",
     [](const ScratchFolder& f) {
         f.Write("Orvantix", "a file where the folder should be");
         return f.Path() + "Orvantix/Saved.xml";
     },
     "Not a directory"},
    {"FolderMissing", [](const ScratchFolder& f) { return f.Path() + "missing/Saved.xml"; },
     "No such file or directory"},
    {"DiskFull",
     [](const ScratchFolder& f) {
         // Writes fail with "No space left on device" once two bytes are written.
         atomicfile::SetFailAfterBytesForTesting(2);
         return f.Path() + "Saved.xml";
     },
     "No space left on device"},
    {"ReadOnlyFolder",
     [](const ScratchFolder& f) {
         f.Write("locked/Saved.xml", "old");
         ::chmod(QFile::encodeName(f.Path() + "locked").constData(), 0555);
         return f.Path() + "locked/Saved.xml";
     },
     "Permission denied"},
};

class AtomicFileFailure : public AtomicFileTest,
                          public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(AtomicFileFailure, SaysWhyAndKeepsThePreviousFile)
{
    const auto& [c, unnamed] = GetParam();
    // The super-user is not held back by a 0555 folder, so that case would succeed.
    if (std::string(c.label) == "ReadOnlyFolder" && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold back the super-user";
    atomicfile::SetUnnamedTemporariesForTesting(unnamed);
    folder.Write("Saved.xml", "old");
    const QString path = c.prepare(folder);
    // What the target held before the failed save, compared with what it holds afterwards.
    const QByteArray before = QFile::exists(path) ? folder.Read(QDir(folder.Path()).relativeFilePath(path)) : "";

    QString reason;
    EXPECT_FALSE(atomicfile::Write(path, "new content", &reason));
    EXPECT_EQ(reason, c.reason);
    if (QFile::exists(path)) {
        EXPECT_EQ(folder.Read(QDir(folder.Path()).relativeFilePath(path)), before);
    }
    const QString parent = QFileInfo(path).absolutePath();
    // No temporary of any name is left in the target's folder.
    EXPECT_TRUE(QDir(parent).entryList({"*.tmp-*"}, QDir::Files).isEmpty());
    ::chmod(QFile::encodeName(parent).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileFailure,
                         ::testing::Combine(::testing::ValuesIn(failureCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label)
                                    + (std::get<1>(info.param) ? "_Unnamed" : "_Named");
                         });

// ---- A save killed half way leaves nothing that outlives the next start.

struct InterruptCase {
    const char* label;
    bool unnamed;
    atomicfile::Stage stage;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.label; }

// An unnamed temporary gets a folder entry only at the Named stage; a named one has its entry from
// the start.
const InterruptCase interruptCases[] = {
    {"UnnamedBeforeItHasAName", true, atomicfile::Stage::Written},
    {"UnnamedOnceNamed", true, atomicfile::Stage::Named},
    {"NamedAfterWriting", false, atomicfile::Stage::Written},
};

class AtomicFileInterrupted : public AtomicFileTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(AtomicFileInterrupted, TheNextStartRemovesWhatTheKilledSaveLeft)
{
    const InterruptCase& c = GetParam();
    ASSERT_TRUE(atomicfile::Write(Target(), "old"));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, the hook writes one byte to the pipe when the chosen stage is reached and then
    // pauses until the parent kills it.
    if (child == 0) {
        // The save stops at the stage and waits to be killed.
        atomicfile::SetUnnamedTemporariesForTesting(c.unnamed);
        atomicfile::SetStageHookForTesting([&](atomicfile::Stage stage) {
            if (stage != c.stage)
                return;
            [[maybe_unused]] auto n = ::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        });
        atomicfile::Write(Target(), QByteArray(100000, 'n'));
        ::_exit(3);
    }
    struct pollfd waitForChild = {ready[0], POLLIN, 0};
    // Waits up to ten seconds for the child to reach its stage.
    const bool stopped = ::poll(&waitForChild, 1, 10000) == 1;

    // A save that still runs keeps its temporary file, however old it looks.
    AgeTemporaries();
    atomicfile::RemoveStaleTemporaries(Target());
    const QStringList whileRunning = Temporaries();

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(stopped) << "the save never reached its stage";

    // A temporary shows in the folder only once it has a name, so for unnamed saves only at the
    // Named stage.
    const bool named = !c.unnamed || c.stage == atomicfile::Stage::Named;
    EXPECT_EQ(whileRunning.size(), named ? 1 : 0);
    // Too young to be taken for stale: it could be a save that just began.
    AgeTemporaries(5);
    atomicfile::RemoveStaleTemporaries(Target());
    EXPECT_EQ(Temporaries(), whileRunning);

    // Once the writer is dead and the leftover looks old, it is removed, and the target still
    // holds "old".
    AgeTemporaries();
    atomicfile::RemoveStaleTemporaries(Target());
    EXPECT_EQ(Files(), QStringList{"Saved.xml"});
    EXPECT_EQ(folder.Read("Saved.xml"), "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileInterrupted, ::testing::ValuesIn(interruptCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AtomicFileTest, OnlyTheTemporariesOfTheGivenFileAreRemoved)
{
    // Only the ".tmp-" files of Saved.xml are removed; another file's temporary and a file with a
    // different suffix stay, even when old.
    for (const char* name : {"Saved.xml.tmp-abc", "Other.xml.tmp-abc", "Saved.xml.unreadable-2024", "Saved.xml"})
        folder.Write(name, "x");
    const struct timeval old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const QString& name : Files())
        ::utimes(QFile::encodeName(folder.Path() + name).constData(), old);
    atomicfile::RemoveStaleTemporaries(Target());
    EXPECT_EQ(Files(), (QStringList{"Other.xml.tmp-abc", "Saved.xml", "Saved.xml.unreadable-2024"}));
}

} // namespace
