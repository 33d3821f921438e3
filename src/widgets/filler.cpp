// The filler (see filler.h).
#include "widgets/filler.h"

#include "uik/window.h"

namespace {

class Filler : public IWindow {
public:
    void realize(IWindow* parent) override { createLightweight(parent); }
    // The offer itself, an unbounded (-1) dimension as 0.
    Point computeSize(int width, int height) override {
        return Point(width == -1 ? 0 : width, height == -1 ? 0 : height);
    }
    int getBaseline(int) override { return 0; }
};

} // namespace

IWindow* createFiller() {
    return new Filler;
}
