// What was in flight at a lost link (see lost_link_report.h).
#include "app/lost_link_report.h"

#include "link/log_dump.h"

namespace {

// The keys of the nested report; lostLinkMessage and lostLinkOf must use the same four, or a
// report written by one would not read back in the other.
kx::string_id const LOST_REASON(0x20000001);
kx::string_array_id const LOST_UNAPPLIED(0xa0000002);
kx::string_array_id const LOST_UNANSWERED(0xa0000003);
kx::string_array_id const LOST_TRANSFERS(0xa0000004);

// A reason or name from the pipe longer than this is cut: the box is for
// reading, not for whatever a broken parent wrote.
unsigned int const MAX_TEXT_LENGTH = 200;

// A 250-character text becomes its first 200 characters plus "...", 203 in all; a text of 200 or
// fewer comes back unchanged.
string bounded(string const& text) {
    if (text.length() <= MAX_TEXT_LENGTH)
        return text;
    return string(text, 0, MAX_TEXT_LENGTH) + "...";
}

void addSection(string& out, char const* heading, vector<string> const& items) {
    if (items.empty())
        return;
    // The blank line goes only between sections, so the first section starts at the top and an
    // empty list adds nothing at all.
    if (!out.empty())
        out += "\r\n";
    out += heading;
    out += "\r\n";
    // With 25 items, 20 are listed and then "and 5 more"; with 20 or fewer, all are listed and no
    // count follows.
    unsigned int shown = items.size() < MAX_SHOWN_ITEMS ? items.size() : MAX_SHOWN_ITEMS;
    for (unsigned int i = 0; i < shown; ++i)
        out += "    " + bounded(items[i]) + "\r\n";
    if (items.size() > shown)
        out += "    and " + toString(items.size() - shown) + " more\r\n";
}

} // namespace

kx::message lostLinkMessage(LostLinkReport const& report) {
    kx::message m;
    m.setString(LOST_REASON, report.reason);
    // Empty lists are left out of the message; the reason is always set, even when empty.
    if (!report.unapplied.empty())
        m.setStringArray(LOST_UNAPPLIED, report.unapplied);
    if (!report.unanswered.empty())
        m.setStringArray(LOST_UNANSWERED, report.unanswered);
    if (!report.transfers.empty())
        m.setStringArray(LOST_TRANSFERS, report.transfers);
    return m;
}

LostLinkReport lostLinkOf(kx::message const& request) {
    vector<unsigned char> bytes = request.getMessage(req::REQ_LOST_LINK);
    kx::message nested;
    // A request without the nested message, or with bytes that do not unflatten, gives an empty
    // report, so holdsWork is false and no details are shown.
    if (bytes.empty() || !nested.unflatten(bytes.data(), bytes.size()))
        return LostLinkReport();
    LostLinkReport report;
    report.reason = nested.getString(LOST_REASON, string());
    report.unapplied = nested.getStringArray(LOST_UNAPPLIED);
    report.unanswered = nested.getStringArray(LOST_UNANSWERED);
    report.transfers = nested.getStringArray(LOST_TRANSFERS);
    return report;
}

void maskLostLinkEditsInLog() {
    addSecretLogKeyWithin(req::REQ_LOST_LINK.key(), LOST_UNAPPLIED.key());
    addSecretLogKeyWithin(req::REQ_LOST_LINK.key(), LOST_UNANSWERED.key());
}

string lostLinkReasonSuffix(LostLinkReport const& report) {
    if (report.reason.empty())
        return string();
    return ": " + bounded(report.reason);
}

string lostLinkDetails(LostLinkReport const& report) {
    // Even with a reason set, nothing in flight gives an empty text; the reason reaches the notice
    // only through lostLinkReasonSuffix.
    if (!report.holdsWork())
        return string();
    string out;
    addSection(out, "Changes not applied (the device does not have them):", report.unapplied);
    addSection(out, "Applied without an answer (the change may not have reached the device):",
               report.unanswered);
    addSection(out, "File transfers cut by the lost link:", report.transfers);
    return out;
}
