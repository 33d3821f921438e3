// Modal loops that the program's own calls run: a file dialog, a popup
// menu, drag and drop, a wait on the message loop. While one runs, the call
// that started it is still on the stack, though the loop dispatches every
// message (socket notices among them); teardown that such a message starts
// (the end of a session) waits until no such loop runs.
#pragma once

// Counts a modal loop for as long as it lives.
class ModalLoop {
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(ModalLoop const&) = delete;
    ModalLoop& operator=(ModalLoop const&) = delete;
};

// True while a call of the program runs a modal loop.
bool inModalLoop();
