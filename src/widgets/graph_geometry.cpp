// The bar arithmetic of graphs. value × scale can need 96 bits; rather than
// rely on a 128-bit type (the 32-bit build has none), the product is built in
// two 64-bit halves and divided by shifting.
#include "widgets/graph_geometry.h"

namespace {

// The 128-bit product of a 64-bit and a 32-bit number as (high, low).
void multiply(unsigned long long value, unsigned int scale, unsigned long long& high,
              unsigned long long& low) {
    unsigned long long lowPart = (value & 0xFFFFFFFFull) * scale;
    unsigned long long highPart = (value >> 32) * scale;
    low = lowPart + (highPart << 32);
    high = (highPart >> 32) + (low < lowPart ? 1 : 0);
}

// floor((high:low) / divisor) when the quotient fits in 64 bits.
unsigned long long divide(unsigned long long high, unsigned long long low,
                          unsigned long long divisor) {
    unsigned long long remainder = high;
    unsigned long long quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        bool carry = (remainder >> 63) != 0;
        remainder = remainder << 1 | (low >> bit & 1);
        quotient <<= 1;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return quotient;
}

} // namespace

unsigned long long scaleBelow(unsigned long long value, unsigned int scale,
                              unsigned long long divisor) {
    if (divisor == 0)
        return 0;
    if (value > divisor)
        value = divisor;
    unsigned long long high, low;
    multiply(value, scale, high, low);
    return divide(high, low, divisor);
}

int graphBarTop(unsigned long long value, unsigned long long maximum, int span) {
    if (span <= 0)
        return 0;
    if (maximum == 0 || value >= maximum)
        return 0;
    return span - static_cast<int>(scaleBelow(value, static_cast<unsigned int>(span), maximum));
}

bool graphDrawsBars(int clientHeight, unsigned long long maximum) {
    return clientHeight >= GRAPH_MIN_BAR_HEIGHT && maximum != 0;
}

int graphFirstGridX(int width, unsigned int rangeEnd, int step) {
    return width - static_cast<int>(rangeEnd % 5) * step;
}

Rect graphValueBox(Point const& hit, Point const& box, Point const& client) {
    int left = client.x - box.x;
    if (left < hit.x)
        left = hit.x - box.x - 3;
    int top = hit.y + 1;
    if (top + box.y > client.y)
        top = hit.y - box.y;
    return Rect(Point(left, top), box);
}

Rect graphTimeBox(Point const& hit, Point const& box, Point const& client) {
    int left = hit.x - box.x;
    if (left < 0)
        left = hit.x + 1;
    int top = 0;
    if (hit.y < box.y)
        top = client.y - box.y;
    return Rect(Point(left, top), box);
}
