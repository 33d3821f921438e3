// Passwords sealed under a key of the run: every length round trips, the
// user's protection is asked once to seal the key and once a run to open
// it (a key that does not open is not asked again), sealed bytes that were
// changed or cut do not open, and a password sealed the older way still
// opens.
#include "link/password_seal.h"
#include "link/user_protect.h"
#include "common/stand_in_protection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned int g_protects = 0;
unsigned int g_unprotects = 0;

bool countedProtect(string const& secret, vector<unsigned char>& sealed) {
    ++g_protects;
    return standin::protect(secret, sealed);
}

bool countedUnprotect(vector<unsigned char> const& sealed, string& secret) {
    ++g_unprotects;
    return standin::unprotect(sealed, secret);
}

bool refusingUnprotect(vector<unsigned char> const&, string&) {
    ++g_unprotects;
    return false;
}

std::string opened(vector<unsigned char> const& sealed) {
    string password;
    return openSealedPassword(sealed, password) ? std::string(password.c_str(), password.length())
                                                : std::string("(does not open)");
}

class PasswordSeal : public ::testing::Test {
protected:
    void SetUp() override {
        g_protects = g_unprotects = 0;
        setUserProtection(countedProtect, countedUnprotect);
    }
    void TearDown() override { setUserProtection(nullptr, nullptr); }
};

TEST_F(PasswordSeal, OneKeyARunSealsEveryLength) {
    std::string const passwords[] = {"",
                                     "a",
                                     std::string(15, 'x'),
                                     std::string(16, 'y'),
                                     std::string(17, 'z'),
                                     std::string("n\0ul", 4)};
    std::vector<vector<unsigned char>> sealed;
    for (std::string const& p : passwords) {
        vector<unsigned char> s;
        ASSERT_TRUE(sealPassword(string(p.data(), p.size()), s));
        EXPECT_TRUE(isKeySealed(s));
        sealed.push_back(s);
    }
    for (unsigned int i = 0; i < sealed.size(); ++i)
        EXPECT_EQ(passwords[i], opened(sealed[i]));
    EXPECT_EQ(1u, g_protects);
    EXPECT_EQ(0u, g_unprotects);

    forgetSealingKeys(); // the next run
    for (unsigned int i = 0; i < sealed.size(); ++i)
        EXPECT_EQ(passwords[i], opened(sealed[i]));
    EXPECT_EQ(1u, g_unprotects);

    // Changed or cut bytes anywhere do not open.
    vector<unsigned char> const& whole = sealed[3];
    for (unsigned int at : {6u, static_cast<unsigned int>(whole.size()) - 40,
                            static_cast<unsigned int>(whole.size()) - 1}) {
        vector<unsigned char> changed = whole;
        changed[at] ^= 1;
        EXPECT_EQ("(does not open)", opened(changed)) << at;
    }
    for (unsigned int length : {3u, 5u, 40u, static_cast<unsigned int>(whole.size()) - 1}) {
        vector<unsigned char> cut(whole.begin(), whole.begin() + length);
        EXPECT_EQ("(does not open)", opened(cut)) << length;
    }
}

TEST_F(PasswordSeal, AKeyOfAnotherUserIsAskedOnceAndOlderSealsOpen) {
    std::vector<vector<unsigned char>> sealed(3);
    for (auto& s : sealed)
        ASSERT_TRUE(sealPassword("theirs", s));
    setUserProtection(countedProtect, refusingUnprotect);
    g_unprotects = 0;
    for (auto const& s : sealed)
        EXPECT_EQ("(does not open)", opened(s));
    EXPECT_EQ(1u, g_unprotects);

    setUserProtection(countedProtect, countedUnprotect);
    vector<unsigned char> older;
    ASSERT_TRUE(standin::protect("older", older));
    EXPECT_FALSE(isKeySealed(older));
    EXPECT_EQ("older", opened(older));
}

} // namespace
