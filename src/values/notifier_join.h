// The joined notifier of a convertor's parts, made on first request and kept
// with the convertor, so that what getNotifier hands out lives as long as the
// convertor does.
#pragma once

#include "values/convertor.h"
#include "uik/notifier.h"

class NotifierJoin {
public:
    // The parts are asked once; later calls give the same notifier.
    Notifier* get(Notifier* a, Notifier* b) {
        if (!m_made) {
            m_notifier = combineNotifiers(a, b);
            m_made = true;
        }
        return m_notifier;
    }

private:
    Reference<Notifier> m_notifier;
    bool m_made = false;
};
