// What the console test programs share: the listener that calls a function,
// and the command line's device and account (--port N HOST USER PASSWORD).
#pragma once

#include "uik/event.h"

#include <stdlib.h>
#include <string.h>

// Calls a function with the event: the small listeners of these programs.
class Call : public EventListener {
public:
    explicit Call(void (*function)(IBase*)) : m_function(function) {}
    void onEvent(IBase* event) override { m_function(event); }

private:
    void (*m_function)(IBase*);
};

// The device to connect to and the account to log in with.
struct LoginOptions {
    unsigned int port = 0;
    char const* host = nullptr;
    char const* user = nullptr;
    char const* password = nullptr;
    int positionals = 0;

    // Takes argv[i] when it is --port with its value (moving i past the
    // value) or the next of HOST, USER and PASSWORD; false for anything else.
    bool take(int argc, char** argv, int& i) {
        char const* a = argv[i];
        if (!strcmp(a, "--port") && i + 1 < argc)
            port = static_cast<unsigned int>(atoi(argv[++i]));
        else if (positionals == 0 && ++positionals)
            host = a;
        else if (positionals == 1 && ++positionals)
            user = a;
        else if (positionals == 2 && ++positionals)
            password = a;
        else
            return false;
        return true;
    }
    // Whether HOST, USER and PASSWORD were all given.
    bool complete() const { return positionals == 3; }
};
