// Feeds arbitrary bytes to the terminal emulator, then builds the copied
// text of arbitrary ranges of cells (negative and past the stored lines
// included). The plain text must carry no NUL or control byte but its line
// breaks, and match the Unicode text unit for unit.
#include "app/terminal_copy.h"
#include "app/terminal_emulator.h"
#include "base/stream.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"

namespace {

void check(bool ok, char const* what) {
    if (!ok) {
        fprintf(stderr, "copied text broken: %s\n", what);
        abort();
    }
}

TerminalCellPos anyCell(FuzzedDataProvider& input, int lines) {
    int column = input.ConsumeIntegralInRange<int>(-300, 300);
    int line = input.ConsumeIntegralInRange<int>(-300, lines + 300);
    return TerminalCellPos(column, line);
}

void checkText(TerminalCopyText const& text) {
    check(text.plain.length() == text.unicode.size(), "lengths");
    for (unsigned int i = 0; i < text.plain.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(text.plain[i]);
        bool lineBreak = (c == '\r' && i + 1 < text.plain.length() && text.plain[i + 1] == '\n') ||
                         (c == '\n' && i > 0 && text.plain[i - 1] == '\r');
        check(lineBreak || (c >= 0x20 && c != 0x7F), "control byte");
        check(text.unicode[i] != 0, "NUL in the Unicode text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    silenceLog();
    FuzzedDataProvider input(data, size);
    Reference<TerminalEmulator> t(createTerminalEmulator());
    t->setColumns(input.ConsumeIntegralInRange<int>(1, 200));
    t->setRows(input.ConsumeIntegralInRange<int>(1, 80));
    std::string bytes = input.ConsumeRandomLengthString(8192);
    t->write(string(bytes.data(), static_cast<unsigned int>(bytes.size())));
    while (input.remaining_bytes() > 0) {
        TerminalCellPos from = anyCell(input, t->getLineCount());
        TerminalCellPos to = anyCell(input, t->getLineCount());
        checkText(buildTerminalCopyText(*t, from, to));
    }
    return 0;
}
