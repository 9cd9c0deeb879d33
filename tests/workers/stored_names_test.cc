#include "workers/stored_names.h"

#include <gtest/gtest.h>

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

TEST(StoredNamesTest, KeepsEveryNameThatIsFree) {
    EXPECT_EQ(StoredNames({"/a/one.txt", "/b/two.txt", "/b/three"}),
              (Names{"one.txt", "two.txt", "three"}));
}

TEST(StoredNamesTest, NumbersLaterDuplicatesBeforeTheExtension) {
    EXPECT_EQ(StoredNames({"/a/x.txt", "/b/x.txt", "/c/x.txt", "/d/.rc", "/e/.rc", "/f/x", "/g/x"}),
              (Names{"x.txt", "x (2).txt", "x (3).txt", ".rc", ".rc (2)", "x", "x (2)"}));
}

TEST(StoredNamesTest, NumberNeverTakesAnotherChosenFilesName) {
    EXPECT_EQ(StoredNames({"/a/x.txt", "/b/x.txt", "/c/x (2).txt"}),
              (Names{"x.txt", "x (3).txt", "x (2).txt"}));
}

TEST(StoredNamesTest, ArchiveNameIsNeverStored) {
    EXPECT_EQ(StoredNames({"/a/data_lha.lzh", "/b/other"}), (Names{"data_lha (2).lzh", "other"}));
}

}  // namespace
}  // namespace cleavix
