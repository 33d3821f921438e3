// The status summary, each piece formatted into what is left of one small
// buffer (a piece that does not fit is cut).
#include "widgets/table_status.h"

#include <stdio.h>

namespace {

unsigned int const STATUS_BUFFER = 80;

// Moves the end past what snprintf wrote, staying inside the buffer.
void advance(unsigned int& used, int written) {
    if (written <= 0)
        return;
    unsigned int room = STATUS_BUFFER - 1 - used;
    used += (unsigned int)written < room ? (unsigned int)written : room;
}

} // namespace

string formatTableStatus(unsigned int rows, unsigned int total, unsigned int selected) {
    char buffer[STATUS_BUFFER];
    buffer[0] = 0;
    unsigned int used = 0;
    if (rows == 1)
        advance(used, snprintf(buffer, STATUS_BUFFER, "1 item"));
    else
        advance(used, snprintf(buffer, STATUS_BUFFER, "%d items", (int)rows));
    if (total != rows)
        advance(used, snprintf(buffer + used, STATUS_BUFFER - used, " out of %d", (int)total));
    if (selected != 0)
        advance(used,
                snprintf(buffer + used, STATUS_BUFFER - used, " (%d selected)", (int)selected));
    return string(buffer, used);
}
