// The self-update step's command line (see update_step.h).
#include "app/update_step.h"

namespace {

UpdateStep stepOfMode(char mode) {
    if (mode == 'c')
        return UPDATE_STEP_COPY;
    if (mode == 'd')
        return UPDATE_STEP_CLEAN_UP;
    return UPDATE_STEP_NONE;
}

bool isBlankFrom(char const* text) {
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

} // namespace

UpdateStep readUpdateStep(char const* commandLine, string& path) {
    if (commandLine[0] != '\\')
        return UPDATE_STEP_NONE;
    UpdateStep step = stepOfMode(commandLine[1]);
    if (step == UPDATE_STEP_NONE)
        return UPDATE_STEP_NONE;
    // "\c" alone, or followed by blanks only: the word without its path.
    if (isBlankFrom(commandLine + 2))
        return UPDATE_STEP_REFUSED;
    // Anything but one blank after the word makes it part of a file name.
    if (commandLine[2] != ' ' || commandLine[3] == ' ')
        return UPDATE_STEP_NONE;
    path = commandLine + 3;
    return step;
}
