// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusyScope.h"
#include "DeviceModel.h"

#include <functional>

class CommandSet;
class Host;

// What a page needs from the window: the command builders, the settings model (with the plan, the link
// and the editing state: Refreshing, CommandBusy), the user (messages) and whether the link is up.
struct PageContext {
    CommandSet &commands;
    DeviceModel &model;
    Host &host;
    std::function<bool()> linkActive;

    bool LinkActive() const { return linkActive && linkActive(); }
    int deviceCount() const { return model.link().deviceCount(); }
    EditState &editing() const { return model.editing(); }
    PlanModel &plan() const { return model.plan(); }
};
