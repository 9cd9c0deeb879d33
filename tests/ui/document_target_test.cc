#include "ui/window/document_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

void PlantOpener(const std::string& folder) {
    WriteBytes(folder + "xdg-open", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod((folder + "xdg-open").c_str(), 0755), 0);
}

// The opener comes from an absolute PATH entry, never from the folder of
// the document it is to open.
TEST(DocumentTargetTest, TheOpenerIsNeverTakenFromTheDocumentsFolder) {
    TempFolder documents;
    TempFolder bin;
    WriteBytes(documents / "Help.html", "<html></html>");
    PlantOpener(documents.path());
    PlantOpener(bin.path());
    const std::string inBin = bin / "xdg-open";
    const std::string document = documents / "Help.html";
    struct Row {
        const char* what;
        std::string target;
        std::string path;
        std::string found;
    };
    const Row rows[] = {
        {"the document's folder first", document, documents.path() + ":" + bin.path(), inBin},
        {"a relative entry first", document, ".:" + bin.path(), inBin},
        {"only the document's folder", document, documents.path(), ""},
        {"an address has no folder", "https://example.org/", documents.path() + ":" + bin.path(),
         documents / "xdg-open"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(FindOpener(r.target, {"HOME=/nowhere", "PATH=" + r.path}), r.found);
    }
}

}  // namespace
}  // namespace cleavix
