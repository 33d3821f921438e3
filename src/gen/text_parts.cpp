// The walk over the texts a slot's text is made of. Each composite's count
// is kept once known, so the walk visits every slot once however often the
// parts are shared; a slot met again while its own count is still being
// made is a ring.
#include "gen/text_parts.h"

#include "base/stream.h"
#include "base/vector.h"
#include "gen/ctype.h"
#include "gen/slot.h"

namespace {

// A count above the bound stands for every larger one, so sums never wrap.
unsigned int const TOO_MANY = MAX_TEXT_PARTS + 1;
unsigned int const IN_PROGRESS = 0;

class PartCounter {
public:
    explicit PartCounter(CType& type) : m_type(type) {}

    // The texts the slot's text is made of; TOO_MANY for a ring.
    unsigned int count(Slot* slot) {
        vector<Slot*> parts;
        slot->textParts(&m_type, parts);
        if (parts.empty())
            return 1;
        for (Known const& known : m_known)
            if (known.slot == slot)
                return known.count == IN_PROGRESS ? TOO_MANY : known.count;
        unsigned int at = static_cast<unsigned int>(m_known.size());
        m_known.push_back(Known{slot, IN_PROGRESS});
        unsigned int total = 1;
        for (Slot* part : parts)
            if (part && total < TOO_MANY)
                total += count(part);
        if (total > TOO_MANY)
            total = TOO_MANY;
        m_known[at].count = total;
        return total;
    }

private:
    struct Known {
        Slot* slot;
        unsigned int count;
    };

    CType& m_type;
    vector<Known> m_known;
};

} // namespace

bool textPartsEnd(CType& type) {
    PartCounter counter(type);
    for (unsigned int i = 0; i < type.slotCount(); ++i) {
        Slot* slot = type.slotAt(i);
        if (slot && counter.count(slot) == TOO_MANY) {
            logStream << "text of <" << nameOf(slot) << "> leads back to itself or has more than "
                      << MAX_TEXT_PARTS << " parts" << endl;
            return false;
        }
    }
    return true;
}
