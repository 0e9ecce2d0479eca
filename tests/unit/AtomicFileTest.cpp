#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, FailuresSayWhyAndKeepTheOldFile) {
    TempDir dir;
    std::string why;
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/GameData.txt"), "x", &why));
    EXPECT_NE(why.find("missing"), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(readWholeFile(dir.file("none.txt"), &why));
    EXPECT_NE(why.find("none.txt"), std::string::npos) << why;
    // A folder where the file should be: the rename fails and the folder stays.
    std::filesystem::create_directory(dir.file("GameData.txt"));
    EXPECT_FALSE(writeFileAtomically(dir.file("GameData.txt"), "x", &why));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("GameData.txt")));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 0) << "a temporary file was left behind";
}
