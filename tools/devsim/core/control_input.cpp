// The simulated device's control input (see control_input.h).
#include "devsim/core/control_input.h"

#include "devsim/core/action_service.h"
#include "devsim/core/nested_settings_service.h"
#include "devsim/core/page_objects.h"
#include "devsim/core/state_service.h"
#include "devsim/core/table_service.h"

#include <sstream>
#include <string>
#include <stdlib.h>

namespace devsim {

namespace {

// Reads one word as an unsigned decimal id. It returns false for a missing word, a word that does
// not start with a digit, trailing non-digits (as in "12x") or a value above 4294967294, so only
// "0" through "4294967294" pass.
bool readId(std::istringstream& words, unsigned int& id) {
    std::string text;
    // strtoul would take a sign and wrap it.
    if (!(words >> text) || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    unsigned long value = strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end || value > 0xFFFFFFFEul)
        return false;
    id = static_cast<unsigned int>(value);
    return true;
}

// "32.2": the words of a path in decimal.
bool readPath(std::istringstream& words, std::vector<unsigned int>& path) {
    std::string text;
    if (!(words >> text))
        return false;
    // Each dot-separated part goes through readId, so "32.2" gives {32, 2}. An empty part, as in
    // "32..2" or ".5", refuses the whole path.
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '.');) {
        std::istringstream word(part);
        unsigned int id = 0;
        if (!readId(word, id))
            return false;
        path.push_back(id);
    }
    return !path.empty();
}

// The first state service whose path equals the given one decides the outcome, and later matches
// are never tried. The result is false when no service has that path.
bool sendStray(std::vector<StateService*> const& states, std::vector<unsigned int> const& path,
               unsigned int id) {
    for (StateService* state : states)
        if (state->path() == path)
            return state->sendStray(id);
    return false;
}

std::string outcome(bool done, std::string const& line) {
    return (done ? "control: " : "control refused: ") + line;
}

} // namespace

// The verb is read first. "end-action" and "stray" parse their own arguments, while every other
// verb needs a numeric id next. A word beyond the expected ones refuses the line. A verb whose
// target is null, and an unknown verb even with a valid id, fall through to the refusal at the
// end.
std::string applyControl(std::string const& line, ControlTargets const& targets) {
    std::istringstream words(line);
    std::string verb, rest;
    words >> verb;
    unsigned int id = 0;
    if (verb == "end-action") {
        if (!targets.action)
            return outcome(false, line);
        targets.action->endRuns();
        return outcome(true, line);
    }
    if (verb == "stray") {
        std::vector<unsigned int> path;
        if (!readPath(words, path) || !readId(words, id) || (words >> rest))
            return outcome(false, line);
        return outcome(sendStray(targets.states, path, id), line);
    }
    if (!readId(words, id))
        return outcome(false, line);
    if (verb == "rename" && targets.table) {
        std::string name;
        if (!(words >> name) || (words >> rest))
            return outcome(false, line);
        return outcome(targets.table->rename(id, name), line);
    }
    if (verb == "value" && targets.table) {
        unsigned int value = 0;
        if (!readId(words, value) || (words >> rest))
            return outcome(false, line);
        return outcome(targets.table->setValue(id, value), line);
    }
    if (verb == "remove" && targets.table)
        return outcome(!(words >> rest) && targets.table->removeObject(id), line);
    if (verb == "disable" && targets.table) {
        std::string flag;
        // Only the exact words "yes" and "no" are accepted, and "yes" sets the flag.
        if (!(words >> flag) || (flag != "yes" && flag != "no") || (words >> rest))
            return outcome(false, line);
        return outcome(targets.table->setDisabled(id, flag == "yes"), line);
    }
    if (verb == "activate" && targets.pages)
        return outcome(!(words >> rest) && activatePage(*targets.pages, id), line);
    if (verb == "nested" && targets.nested) {
        unsigned int value = 0;
        if (!readId(words, value) || (words >> rest))
            return outcome(false, line);
        return outcome(targets.nested->setValue(id, value), line);
    }
    return outcome(false, line);
}

} // namespace devsim
