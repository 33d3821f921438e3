// The connect window's title while an address list is open: the list's
// file name without folder and extension, whatever the separators.
#include "app/address_list_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(AddressListTitle, NamesTheListWithoutFolderOrExtension) {
    struct Case {
        char const* file;
        char const* title;
    };
    Case const cases[] = {
        {"C:\\Users\\ops\\Office.cdb", "Tolvex v3.24 (Office)"},
        {"Z:/share/lists/Office.cdb", "Tolvex v3.24 (Office)"},
        {"Office", "Tolvex v3.24 (Office)"},
        {"C:\\lists.d\\Office", "Tolvex v3.24 (Office)"}, // a dot in the folder only
        {"C:\\a\\site.old.cdb", "Tolvex v3.24 (site.old)"},
        {"C:\\a\\.cdb", "Tolvex v3.24 ()"},
        {"", "Tolvex v3.24 ()"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.title, std::string(addressListTitle(c.file).c_str())) << c.file;
}

TEST(AddressListTitle, StaysWithin255Bytes) {
    std::string longName(400, 'n');
    string title = addressListTitle(("C:\\" + longName + ".cdb").c_str());
    EXPECT_EQ(255u, title.length());
    EXPECT_EQ(0u, std::string(title.c_str()).find("Tolvex v3.24 (nnn"));
}
