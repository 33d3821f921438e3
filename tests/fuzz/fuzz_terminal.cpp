// Feeds arbitrary bytes to the terminal emulator, in pieces of arbitrary
// size with resizes between them. The model must stay inside its cells
// (the sanitizers watch every access) and keep its shape: the cursor on the
// screen, no more visible lines than rows, the history within its limit.
#include "app/data_event.h"
#include "app/terminal_emulator.h"
#include "base/stream.h"
#include "uik/event.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"

namespace {

class Sink : public EventListener {
public:
    void onEvent(IBase* event) override { bytes += asDataEvent(event)->getData().size(); }
    unsigned int bytes = 0;
};

void check(bool ok, char const* what) {
    if (!ok) {
        fprintf(stderr, "terminal shape broken: %s\n", what);
        abort();
    }
}

void checkShape(TerminalEmulator& t) {
    int rows = t.getRows();
    int columns = t.getColumns();
    check(rows >= 1 && columns >= 1, "size");
    check(t.getCursorRow() >= 0 && t.getCursorRow() < rows, "cursor row");
    check(t.getCursorColumn() >= 0 && t.getCursorColumn() < columns, "cursor column");
    check(t.getFirst() >= 0 && t.getFirst() <= t.getLineCount(), "first line");
    check(t.getLineCount() - t.getFirst() <= rows, "visible lines");
    check(t.getLineCount() <= (rows > 1000 ? rows : 1000), "history limit");
    // Reads every stored cell, so a line with a broken vector shows.
    unsigned int sum = 0;
    for (int i = -1; i <= t.getLineCount(); ++i)
        for (TerminalCell const& cell : t.getLine(i))
            sum += cell.character;
    check(sum != 0xFFFFFFFFu, "cells");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    // Unknown sequences are logged; the log would only slow the search.
    silenceLog();
    FuzzedDataProvider input(data, size);
    Reference<TerminalEmulator> t(createTerminalEmulator());
    Reference<Sink> sink(new Sink);
    t->setOutputListener(sink);
    t->setColumns(input.ConsumeIntegralInRange<int>(-2, 200));
    t->setRows(input.ConsumeIntegralInRange<int>(-2, 80));
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
            t->setRows(input.ConsumeIntegralInRange<int>(-2, 80));
            break;
        case 1:
            t->setColumns(input.ConsumeIntegralInRange<int>(-2, 200));
            break;
        default: {
            std::string piece = input.ConsumeRandomLengthString(4096);
            Rect dirty = t->write(string(piece.data(), static_cast<unsigned int>(piece.size())));
            check(dirty.left >= 0 && dirty.top >= 0 && dirty.bottom <= t->getRows(), "dirty");
            break;
        }
        }
        checkShape(*t);
    }
    return 0;
}
