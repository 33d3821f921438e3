// The one place where device errors become the texts the user sees: the
// description of an error code (or the device's own wording), the
// "<title> - <description> (<code>)" text of an error reply, and the error
// box that shows it.
#pragma once

#include "base/string.h"

namespace kx {
class message;
}

// The device's text when it is not empty, else the fixed text of the code.
string getErrorDescription(unsigned int code, string const& text);

// Shows a box with that caption and text and returns at once.
void showError(string const& caption, string const& text);
// Shows the error a reply carries, titled; nothing when the reply is no error.
void showError(string const& title, kx::message const& reply);

// The text of an error box for a reply: the title, the description and the
// code's low 12 bits, cut at 511 characters; false when the reply is no error.
bool errorBoxText(string const& title, kx::message const& reply, string& text);

// Shows one box (caption, text) without waiting. The message boxes install
// theirs; until one is installed the text is written to the log.
typedef void (*ErrorBoxPresenter)(string const& caption, string const& text);
void setErrorBoxPresenter(ErrorBoxPresenter presenter);
