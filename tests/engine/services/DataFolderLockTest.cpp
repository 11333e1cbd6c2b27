#include "engine/services/DataFolderLock.hpp"

#include "TempFolder.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::DataFolderLock;
using State = DataFolderLock::State;
using testing_support::TempFolder;

TEST(DataFolderLock, ASecondCopyOnTheFolderIsToldTheGameIsRunningUntilTheFirstEnds) {
    TempFolder folder;
    {
        DataFolderLock first(folder.path());
        ASSERT_EQ(first.state(), State::Held) << first.problem();
        EXPECT_TRUE(first.problem().empty());

        DataFolderLock second(folder.path());
        EXPECT_EQ(second.state(), State::Busy);
        EXPECT_NE(second.problem().find("already running"), std::string::npos);
        EXPECT_NE(second.problem().find(folder.path().string()), std::string::npos);
        EXPECT_NE(second.problem().find(std::to_string(::getpid())), std::string::npos)
            << second.problem();

        TempFolder other;
        EXPECT_TRUE(DataFolderLock(other.path()).held()) << "another folder is another game";
    }
    EXPECT_TRUE(DataFolderLock(folder.path()).held()) << "the first copy has ended";
}

// The lock belongs to the process: a copy killed with it never leaves the folder locked.
TEST(DataFolderLock, IsHeldAgainstAnotherProcessAndFreedWhenItIsKilled) {
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolderLock lock(folder.path());
        char state = lock.held() ? 'h' : 'n';
        [[maybe_unused]] ssize_t sent = ::write(ready[1], &state, 1);
        ::pause();
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'h');
    DataFolderLock while_running(folder.path());
    EXPECT_EQ(while_running.state(), State::Busy);
    EXPECT_NE(while_running.problem().find(std::to_string(child)), std::string::npos);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(DataFolderLock(folder.path()).held());
}

TEST(DataFolderLock, NeverOpensALinkAtTheLockName) {
    TempFolder folder;
    TempFolder::write(folder / "elsewhere", "keep me");
    std::filesystem::create_symlink(folder / "elsewhere",
                                    folder.path() / DataFolderLock::file_name);
    DataFolderLock lock(folder.path());
    EXPECT_EQ(lock.state(), State::Failed);
    EXPECT_NE(lock.problem().find("lanerush.lock"), std::string::npos) << lock.problem();
    EXPECT_EQ(TempFolder::read(folder / "elsewhere"), "keep me");
}

} // namespace
