/*
 * Tests how a locator made for an executable's folder finds media by bare name: first beside the
 * executable, then in the installed data folder share/brindova, never in the current directory.
 * Each test works on a fresh scratch prefix holding both folders. Each test checks either the path
 * `locate` returns or the file and fault text that `find` reports. A path that is found is
 * compared in its lexically normal form. Names that are not bare, and folders standing in for
 * files, find nothing.
 */
#include "media/MediaFileLocator.h"

#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace brindova {
namespace {

using test::ScratchFolder;

// An installed game: <prefix>/bin/brindova and <prefix>/share/brindova/.
class InstalledGameTest : public ::testing::Test {
protected:
    // Declared first, because the member initialisers below build their paths from it.
    ScratchFolder prefix;
    std::filesystem::path bin = prefix.path() / "bin";
    std::filesystem::path data = prefix.path() / "share" / "brindova";
    // Made from `bin` before SetUp creates either folder.
    MediaFileLocator locator = MediaFileLocator::forExecutableIn(bin);

    void SetUp() override
    {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(data);
    }
};

TEST_F(InstalledGameTest, FileBesideTheExecutableComesBeforeTheDataFolder)
{
    // Both folders hold the file, so this shows which one wins.
    prefix.write("bin/heart.mp3", "beside");
    prefix.write("share/brindova/heart.mp3", "installed");
    EXPECT_EQ(locator.locate("heart.mp3"), (bin / "heart.mp3").lexically_normal());
}

TEST_F(InstalledGameTest, FileOnlyInTheDataFolderIsFoundThere)
{
    prefix.write("share/brindova/heart.mp3", "installed");
    EXPECT_EQ(locator.locate("heart.mp3"), (data / "heart.mp3").lexically_normal());
}

TEST_F(InstalledGameTest, FileInNeitherFolderIsNotFound)
{
    EXPECT_EQ(locator.locate("heart.mp3"), std::nullopt);
}

// The game plays the same wherever it is started from.
TEST_F(InstalledGameTest, CurrentDirectoryIsNeverSearched)
{
    ScratchFolder elsewhere;
    elsewhere.write("heart.mp3", "stray");
    const auto previous = std::filesystem::current_path();
    // The working directory is restored before any check, so a failed expectation cannot leave the
    // rest of the run in the scratch folder.
    std::filesystem::current_path(elsewhere.path());
    const auto found = locator.locate("heart.mp3");
    // A locator given "." finds nothing even though the working directory then holds the file.
    const auto foundWithRelativeFolder = MediaFileLocator({"."}).locate("heart.mp3");
    std::filesystem::current_path(previous);

    EXPECT_EQ(found, std::nullopt);
    EXPECT_EQ(foundWithRelativeFolder, std::nullopt);
}

TEST_F(InstalledGameTest, NamesThatAreNotBareFindNothing)
{
    prefix.write("share/brindova/heart.mp3", "installed");
    prefix.write("bin/sub/heart.mp3", "nested");
    // Each name points at a file that exists: the data file by "..", the nested file by "sub/", or
    // by absolute path. Yet none of them may be found.
    const std::vector<std::string> names{"", ".", "..", "sub/heart.mp3",
                                         "../share/brindova/heart.mp3", (data / "heart.mp3").string()};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(locator.locate(name), std::nullopt);
    }
}

TEST_F(InstalledGameTest, FolderOfTheSameNameIsNotAFile)
{
    // The directory sits in the earlier folder, so finding the data file shows the directory was
    // skipped rather than ending the search.
    std::filesystem::create_directories(bin / "intro.avi");
    prefix.write("share/brindova/intro.avi", "installed");
    EXPECT_EQ(locator.locate("intro.avi"), (data / "intro.avi").lexically_normal());
}

// See issue 21. What is found in place of a file is named, never taken for a missing file.
TEST_F(InstalledGameTest, WhatIsFoundInPlaceOfAFileIsNamed)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string fault;
    };
    // When nothing is there, the fault lists the searched folders in order, separated by a space.
    // Otherwise it names the path and what kind of thing sits there.
    const Case cases[] = {
        {"missing", [] {}, "no such file in " + bin.string() + " " + data.string()},
        {"a directory beside the executable", [&] { std::filesystem::create_directories(bin / "intro.avi"); },
         (bin / "intro.avi").string() + ": not a regular file (a directory)"},
        {"a FIFO in the data folder", [&] { ASSERT_EQ(mkfifo((data / "intro.avi").c_str(), 0600), 0); },
         (data / "intro.avi").string() + ": not a regular file (a FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const MediaFileLocator::Found found = locator.find("intro.avi");
        EXPECT_EQ(found.file, std::nullopt);
        EXPECT_EQ(found.fault, c.fault);
        // Both places are emptied after each case so the next one starts from a missing file;
        // remove_all also removes the directory and the FIFO.
        std::filesystem::remove_all(bin / "intro.avi");
        std::filesystem::remove_all(data / "intro.avi");
    }
}

} // namespace
} // namespace brindova
