// The filler: an empty lightweight window that takes whatever size it is
// offered, a stretch element for panes.
#pragma once

class IWindow;

IWindow* createFiller();
