// The process-wide debug flag. It starts false; the launcher toggles it.
#pragma once

void enableDebug(bool on);
bool isDebugging();
