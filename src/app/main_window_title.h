// The main window's title texts, kept apart from the window so the rules
// build and are tested natively: the title shown before the login result,
// and the one made from the device's identity and resources once they
// arrive.
#pragma once

#include "base/string.h"

// The title's fixed buffer: longer titles are cut to one byte less.
unsigned int const MAIN_TITLE_BUFFER = 80;

// "login@address - Tolvex", cut to 79 bytes.
string initialMainTitle(string const& login, string const& address);

struct MainTitleParts {
    MainTitleParts() : viaAgent(false), noRights(false) {}
    string login;
    string address;
    string identity;
    string version;
    // Through a Pelux agent, at the agent's address.
    bool viaAgent;
    string agent;
    string board;
    string daughter;
    string architecture;
    // The login's identity did not say what the user may do: every window
    // is read-only, and the title says why.
    bool noRights;
};

// "login@address (identity)[ via agent] - Tolvex vversion[ on board[+daughter]]
// [ (architecture)][ - read-only: the device gave no rights]"; empty while the version is (the
// identity has not arrived), which leaves the title as it is.
string mainTitle(MainTitleParts const& parts);
