// Error descriptions and error boxes (see error_text.h).
#include "data/error_text.h"

#include "base/keys.h"
#include "base/message.h"
#include "base/stream.h"
#include "link/handler.h"

#include <stdio.h>

namespace {

// Null until setErrorBoxPresenter installs one; while it is null, showError writes to the log.
ErrorBoxPresenter g_presenter = nullptr;

char const* const ERROR_CAPTION = "Dalmarth Tolvex Error";

} // namespace

// Non-empty device text always wins. Otherwise the code picks the text, for example ERROR_BUSY
// with empty text gives "busy". A broken path reads as not implemented, and any code not listed
// gives "action failed".
string getErrorDescription(unsigned int code, string const& text) {
    if (!text.empty())
        return text;
    switch (code) {
    case kx::ERROR_BRKPATH:
    case kx::ERROR_NOTIMP:
        return "feature is not implemented";
    case kx::ERROR_UNKNOWNID:
    case kx::ERROR_UNKNOWNNEXTID:
        return "object doesn't exist";
    case kx::ERROR_EXISTS:
        return "object already exists";
    case kx::ERROR_NOTALLOWED:
        return "not permitted";
    case kx::ERROR_BUSY:
        return "busy";
    case kx::ERROR_TIMEOUT:
        return "timeout";
    default:
        return "action failed";
    }
}

void showError(string const& caption, string const& text) {
    if (g_presenter) {
        g_presenter(caption, text);
        return;
    }
    logStream << "ERROR: " << caption << ": " << text << endl;
}

bool errorBoxText(string const& title, kx::message const& reply, string& text) {
    unsigned int code = 0;
    string deviceText;
    if (!isError(reply, &code, &deviceText))
        return false;
    string description = getErrorDescription(code, deviceText);
    char buffer[512];
    // Only the low 12 bits of the code are shown. snprintf cuts the text to fit the 512-byte
    // buffer.
    snprintf(buffer, sizeof buffer, "%s - %s (%d)", title.c_str(), description.c_str(),
             static_cast<int>(code & 0xfff));
    buffer[sizeof buffer - 1] = 0;
    text.assign(buffer);
    return true;
}

void showError(string const& title, kx::message const& reply) {
    string text;
    // A reply that is no error shows nothing and leaves no log line.
    if (errorBoxText(title, reply, text))
        showError(ERROR_CAPTION, text);
}

void setErrorBoxPresenter(ErrorBoxPresenter presenter) {
    g_presenter = presenter;
}
