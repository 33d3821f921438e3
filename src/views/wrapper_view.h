// A view that hands a field's work to an inner view and only lays out the
// row its own way (the label view's caption above the text, the password
// view's edit beside its check box). Subclasses build the row and may set
// the inner view late, before the form uses it.
#pragma once

#include "base/reference.h"
#include "views/shared_edit.h"
#include "views/view.h"

class WrapperView : public IView {
public:
    // The inner view shares its edits with other views of its value.
    void* cast(unsigned int id) override {
        return id == SHARED_EDIT_ID && m_inner ? m_inner->cast(id) : nullptr;
    }
    void reload() override { m_inner->reload(); }
    void save() override { m_inner->save(); }
    bool isChanged() override { return m_inner->isChanged(); }
    bool carriesSecret() override { return IView::carriesSecret() || m_inner->carriesSecret(); }
    string editCaption() override { return m_inner->editCaption(); }
    string editValue() override { return m_inner->editValue(); }
    void enable() override { m_inner->enable(); }
    void disable() override { m_inner->disable(); }
    bool isActive() override { return m_inner->isActive(); }
    void show() override { m_inner->show(); }
    void hide() override { m_inner->hide(); }
    bool isValid() override { return m_inner->isValid(); }
    void explainError(string& title, string& text) override { m_inner->explainError(title, text); }

protected:
    explicit WrapperView(IView* inner = nullptr) : m_inner(inner) {}

    Reference<IView> m_inner;
};
