// The defaults of the field view interface and the validation message texts
// (see view.h).
#include "views/view.h"

void* IView::value() {
    return nullptr;
}

void IView::addValueListener(EventListener*) {}

void IView::removeValueListener(EventListener*) {}

namespace {

// What an edit of a field that carries a secret tells for its text.
char const* const SECRET_EDIT_TEXT = "(a new password)";

} // namespace

string IView::describeEdit() {
    if (!isChanged())
        return string();
    string caption = editCaption();
    if (caption.empty())
        return string();
    if (carriesSecret())
        return caption + ": " + SECRET_EDIT_TEXT;
    string value = editValue();
    return value.empty() ? caption : caption + ": " + value;
}

bool IView::carriesSecret() {
    return m_secret;
}

string IView::editCaption() {
    return string();
}

string IView::editValue() {
    return string();
}

void IView::update() {
    if (!isChanged())
        reload();
}

void IView::show() {}

void IView::hide() {}

bool IView::resolve(EventListener*) {
    return false;
}

void IView::cancelResolve() {}

string errorTitle(string const& name) {
    return string("Wrong ") + name;
}

string errorText(string const& name, string const& what) {
    return string("Error in ") + name + " - " + what + " expected!";
}
