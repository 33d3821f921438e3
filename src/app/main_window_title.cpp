// The main window's title texts.
#include "app/main_window_title.h"

#include <stdio.h>

string initialMainTitle(string const& login, string const& address) {
    char buffer[MAIN_TITLE_BUFFER];
    // snprintf cuts a longer text at MAIN_TITLE_BUFFER - 1 bytes and NUL-terminates it, so the
    // string built below is bounded.
    snprintf(buffer, sizeof buffer, "%s@%s - Tolvex", login.c_str(), address.c_str());
    return string(buffer);
}

string mainTitle(MainTitleParts const& parts) {
    if (parts.version.empty())
        return string();
    string title = parts.login + "@" + parts.address + " (" + parts.identity + ")";
    if (parts.viaAgent)
        title += " via " + parts.agent;
    title += " - Tolvex v" + parts.version;
    // A daughter board appears only after a board, as "board+daughter"; a daughter without a board
    // is dropped.
    if (!parts.board.empty()) {
        title += " on " + parts.board;
        if (!parts.daughter.empty())
            title += "+" + parts.daughter;
    }
    if (!parts.architecture.empty())
        title += " (" + parts.architecture + ")";
    if (parts.noRights)
        title += " - read-only: the device gave no rights";
    return title;
}
