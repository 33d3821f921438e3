// The portable twin of the sprite icons: without a window system there are
// no sheets to cut icons from, so none is made; the numbers asked for are
// kept so that tests can see which icon a model chose.
#include "uik/sprite_icons.h"

#include "base/vector.h"

namespace {

vector<int>& asked() {
    static vector<int> numbers;
    return numbers;
}

} // namespace

IIcon* getSpriteIcon(int n) {
    asked().push_back(n);
    return nullptr;
}

void freeSpriteIcons() {
    asked().clear();
}

vector<int> const& spriteIconsAsked() {
    return asked();
}
