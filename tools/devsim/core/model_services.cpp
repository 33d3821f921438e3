// The model services' options and set-up (see model_services.h).
#include "devsim/core/model_services.h"

#include "devsim/core/system_service.h"

#include <stdlib.h>

namespace devsim {

ActionService* addModelServices(DeviceSession& session, ModelConfig const& config) {
    // Created before adding so the pointer can be returned once the session holds it.
    ActionService* action = new ActionService(config.action);
    session.addService(new SettingsService(config.settings));
    session.addService(action);
    session.addService(new QueryService(config.query));
    session.addService(new SetupService(config.setup));
    session.addService(new DoitService(config.doit));
    addListServices(session, config.list);
    session.addService(new SystemService);
    return action;
}

namespace {

// Base 0 accepts decimal, 0x hex and leading-0 octal; empty text, trailing characters and values
// above max fail. Example: "0x10" gives 16, "12a" fails.
bool readNumber(std::string const& text, unsigned long max, unsigned int& out) {
    char* end = nullptr;
    unsigned long value = strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || value > max)
        return false;
    out = static_cast<unsigned int>(value);
    return true;
}

// A dotted device path ("30.6").
bool readPath(std::string const& text, std::vector<unsigned int>& out) {
    // Each dot-separated word must be a number: "30.6" gives {30, 6}, while "30." or ".6" fail on
    // the empty word. out is set only on success.
    std::vector<unsigned int> path;
    size_t from = 0;
    for (;;) {
        size_t dot = text.find('.', from);
        unsigned int word = 0;
        // When no dot is left, dot is npos and substr takes the rest of the text.
        if (!readNumber(text.substr(from, dot - from), 0xFFFFFFFFul, word))
            return false;
        path.push_back(word);
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
    out = path;
    return true;
}

} // namespace

bool takeModelOptions(std::vector<std::string>& args, ModelConfig& config, std::string& error) {
    // Each number option names its target field and upper bound; a missing or bad value fails the
    // whole call with the option named in the message.
    struct NumberOption {
        char const* name;
        unsigned int* target;
        unsigned long max;
    } numbers[] = {
        {"--action-polls", &config.action.polls, 1000000},
        {"--action-close-at-poll", &config.action.closeAtPoll, 1000000},
        {"--query-results", &config.query.results, 100000},
        {"--query-rounds", &config.query.rounds, 1000},
        {"--setup-fail-step", &config.setup.failStep, 3},
        {"--query-list-error", &config.list.errorValue, 0xFFFFFFFFul},
        {"--doit-delay", &config.doit.delayMs, 600000},
        {"--pages", &config.pages.pages, 1000},
    };
    // Unrecognised arguments keep their order in rest, which replaces args only when every option
    // reads well; on failure args is unchanged but config may already be partly set.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& option = args[i];
        if (option == "--settings-read-only") {
            config.settings.readOnly = true;
            continue;
        }
        if (option == "--doit-fail") {
            config.doit.fail = true;
            continue;
        }
        if (option == "--doit-path") {
            if (i + 1 >= args.size() || !readPath(args[i + 1], config.doit.path)) {
                error = "bad value for --doit-path";
                return false;
            }
            ++i;
            continue;
        }
        if (option == "--setup-plain-end") {
            config.setup.plainEnd = true;
            continue;
        }
        NumberOption const* match = nullptr;
        for (NumberOption const& n : numbers)
            if (option == n.name)
                match = &n;
        if (!match) {
            rest.push_back(option);
            continue;
        }
        if (i + 1 >= args.size() || !readNumber(args[i + 1], match->max, *match->target)) {
            error = "bad value for " + option;
            return false;
        }
        ++i;
    }
    // Zero is within readNumber's range for --query-rounds, so it is refused separately after the
    // loop.
    if (config.query.rounds == 0) {
        error = "bad value for --query-rounds";
        return false;
    }
    args = rest;
    return true;
}

} // namespace devsim
