// The simulated device's control input: lines through which a test makes
// the device change its own objects at a moment the test chooses, as an
// administrator on the device's console would. Every session's services
// hear each line.
//
//   rename ID NAME     the table object gets a new name
//   value ID VALUE     the table object's value (its kind, where a family
//                      of maps reads one from it)
//   remove ID          the table object goes
//   disable ID yes|no  the table object's disabled flag
//   nested ID VALUE    the value of the settings nested in the table object
//   activate ID        the page becomes the active one, the others inactive
//   end-action         every running action finishes at its next poll
//   stray PATH ID      the state object at the path (as "32.2") is sent on
//                      routes the program has no endpoint for
#pragma once

#include <string>
#include <vector>

namespace devsim {

class ActionService;
class NestedSettingsService;
class StateService;
class TableService;

// One session's services that the control lines act on (any may be null).
struct ControlTargets {
    TableService* table = nullptr;
    NestedSettingsService* nested = nullptr;
    ActionService* action = nullptr;
    TableService* pages = nullptr;
    std::vector<StateService*> states;
};

// Carries out the line on the services; the text for the device's log says
// what was done or why the line was refused.
std::string applyControl(std::string const& line, ControlTargets const& targets);

} // namespace devsim
