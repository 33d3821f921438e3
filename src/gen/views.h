// The field views of one form fill, by slot index: a type's slots record the
// view they made, so that conditions can later find the views they watch and
// govern. The list is sized to the type's slot list by its user and owns no
// view (the form does).
#pragma once

#include "base/vector.h"

class IView;
class Slot;

class Views {
public:
    explicit Views(unsigned int size) : m_views(size) {}
    // Stores the view at the slot's index; an index outside the list (or a
    // slot not added to a type) stores nothing. A slot that carries a secret
    // marks its view so (IView::markSecret).
    void add(Slot* slot, IView* view);
    // The view at that index, or null.
    IView* at(int index) const {
        return index >= 0 && static_cast<unsigned int>(index) < m_views.size() ? m_views[index]
                                                                               : nullptr;
    }
    unsigned int size() const { return static_cast<unsigned int>(m_views.size()); }

    // A field built whatever its "hide" and "makero" conditions say now,
    // to follow them on the record once the form is filled
    // (record_conditions.h); readOnly: the form made it read-only anyway.
    struct Follower {
        Slot* slot;
        bool readOnly;
    };
    void follow(Slot* slot, bool readOnly) { m_followers.push_back(Follower{slot, readOnly}); }
    // Hands the fields marked since the last call over, forgetting them.
    void takeFollowers(vector<Follower>& out) {
        out = m_followers;
        m_followers.clear();
    }

    // The record holds no values from the device (a new row, or the status
    // of one): a read-only field shows nothing for a value its convertor
    // counts as unset, where it would show the kind's default (a date of
    // 1970) as if the device had given it.
    void showUnsetAsEmpty(bool on) { m_unsetShownEmpty = on; }
    bool unsetShownEmpty() const { return m_unsetShownEmpty; }

private:
    vector<IView*> m_views;
    vector<Follower> m_followers;
    bool m_unsetShownEmpty = false;
};
