// The simulated device's services for the single-object models: a settings
// object, a long-running command, a query, a set-up wizard and a one-shot
// command, each at a path of its own, and the command-line options that
// configure them.
#pragma once

#include "devsim/core/action_service.h"
#include "devsim/core/doit_service.h"
#include "devsim/core/list_service.h"
#include "devsim/core/page_objects.h"
#include "devsim/core/query_service.h"
#include "devsim/core/settings_service.h"
#include "devsim/core/setup_service.h"

#include <string>
#include <vector>

namespace devsim {

struct ModelConfig {
    SettingsConfig settings;
    ActionConfig action;
    QueryConfig query;
    SetupConfig setup;
    DoitConfig doit;
    ListConfig list;
    // The page table is added apart (addPageObjects), only when asked for.
    PageConfig pages;
};

// Adds the five services, the value lists and the system read-outs to the
// session; the action service is returned (the session owns it) for the
// device's own changes.
ActionService* addModelServices(DeviceSession& session, ModelConfig const& config);

// Reads the model options (--settings-read-only, --action-polls N,
// --action-close-at-poll N, --query-results N, --query-rounds N,
// --setup-fail-step N, --setup-plain-end, --doit-fail, --doit-delay MS,
// --doit-path A.B (the one-shot command's path),
// --query-list-error N, --pages N) out of the arguments; the others are left. False
// with a message for a bad value.
bool takeModelOptions(std::vector<std::string>& args, ModelConfig& config, std::string& error);

} // namespace devsim
