// The label: one line of static text, cut with an end ellipsis when it does
// not fit, with the whole text as its tooltip. It answers IStatic (cast id
// 6), through which field views recolour it. Derived label views of other
// layers build on the class itself.
#pragma once

#include "uik/window.h"
#include "widgets/static_face.h"

class Label : public IWindow, public IStatic {
public:
    // leftAligned false (what nearly every caller wants) draws the text
    // flush right in the label's width.
    Label(string const& text, bool leftAligned);

    void realize(IWindow* parent) override;
    void paint(IDC* dc) override;
    void* cast(unsigned int id) override;
    IWindow* getTooltipWindow(Point const& pt) override;
    void layout() override;
    Point computeSize(int width, int height) override;
    int getBaseline(int height) override;
    void dpiChanged() override;
    void setText(string const& text) override;
    void setForeground(Color const& color) override;

protected:
    string const& fullText() const { return m_text; }

private:
    string m_text;
    Color m_foreground;
    // (0, 0): not measured yet.
    Point m_measured;
    bool m_leftAligned;
};

IWindow* createLabel(string const& text, bool leftAligned);
