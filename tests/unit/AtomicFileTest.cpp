/*
 * Checks writeFileAtomically and readWholeFile on real files, with a new TempDir for each test or
 * case. What is left on disk counts as much as the returned result: the bytes, the number of
 * regular files in the folder and the inode behind the name. A call that fails must return a false
 * result, and its message must name the path it was given.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TempDir.h"
#include "platform/AtomicFile.h"

using namespace qm;

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    TempDir dir;
    const std::string path = dir.file("GameData.txt");
    std::string why;
    ASSERT_TRUE(writeFileAtomically(path, "old text, long enough to show a partial overwrite\n", &why)) << why;
    ASSERT_TRUE(writeFileAtomically(path, "new\n", &why)) << why;
    auto back = readWholeFile(path, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, "new\n");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    // The iterator does not go into subfolders, so one regular file means that only GameData.txt
    // is left in the folder.
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, FailuresSayWhyAndKeepTheOldFile) {
    TempDir dir;
    std::string why;
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/GameData.txt"), "x", &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
    // Emptied so that the next check judges the read's own message.
    why.clear();
    EXPECT_FALSE(readWholeFile(dir.file("none.txt"), &why));
    EXPECT_NE(why.find("none.txt"), std::string::npos) << why;
    // A folder where the file should be: the rename fails and the folder stays.
    std::filesystem::create_directory(dir.file("GameData.txt"));
    EXPECT_FALSE(writeFileAtomically(dir.file("GameData.txt"), "x", &why));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("GameData.txt")));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    // The folder named GameData.txt is not a regular file, so the right count is 0 although the
    // directory still has an entry.
    EXPECT_EQ(files, 0) << "a temporary file was left behind";
}

// The save text is written several times as a scene starts: the same bytes again are already on
// disk and cost no rewrite, but a file that no longer holds them is always written.
TEST(AtomicFile, TheSameBytesAgainAreNotRewrittenUnlessTheFileChanged) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> between;  // what happens after the first write
        bool rewritten;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, false},
        {"another writer's bytes", [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "theirs"; }, true},
        {"the file removed", [](const std::string& p) { std::filesystem::remove(p); }, true},
        {"other bytes of ours", [](const std::string& p) { ASSERT_TRUE(writeFileAtomically(p, "other", nullptr)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("GameData.txt");
        std::string why;
        ASSERT_TRUE(writeFileAtomically(path, "farm text\n", &why)) << why;
        c.between(path);
        // Taken after the change made in between, so that the inode is the one the second write
        // finds.
        struct stat first {};
        const bool had = ::stat(path.c_str(), &first) == 0;
        ASSERT_TRUE(writeFileAtomically(path, "farm text\n", &why)) << why;
        struct stat second {};
        ASSERT_EQ(::stat(path.c_str(), &second), 0);
        EXPECT_EQ(readBytes(path), "farm text\n");
        // Replacing a file by rename puts a new inode under the name, while a skipped write leaves
        // the old one. When the file was removed there is nothing to compare, so had being false
        // counts as rewritten by itself.
        EXPECT_EQ(!had || first.st_ino != second.st_ino, c.rewritten);
    }
}
