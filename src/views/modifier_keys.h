// Whether Shift or Control is held now: the value list view leaves its
// editing keys alone while either is.
#pragma once

bool shiftOrControlHeld();
