// The records a tabbed table window keeps: "panes", the settings-record ids
// of its tabs' panes (4 little-endian bytes each, in tab order, no count),
// and "active", the selected tab (exactly 4 bytes). Pure readers and
// writers, so what a settings file holds is checked apart from any window.
#pragma once

#include "base/vector.h"

class IMessage;

// The id of a pane record not made yet.
unsigned int const NO_PANE_RECORD = 0xFFFFFFFFu;

// The ids under "panes": whole 4-byte groups (a trailing partial one is
// ignored). False, and ids empty, when the key is absent.
bool readPaneRecordIds(IMessage* settings, vector<unsigned int>& ids);
void writePaneRecordIds(IMessage* settings, vector<unsigned int> const& ids);
// Cuts the ids to count or pads them with NO_PANE_RECORD up to it.
void fitPaneRecordIds(vector<unsigned int>& ids, unsigned int count);
// "active" of exactly 4 bytes; false otherwise.
bool readActiveTab(IMessage* settings, unsigned int* index);
void writeActiveTab(IMessage* settings, unsigned int index);
