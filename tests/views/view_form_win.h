// A form of field views on screen, laid out as the object pane lays out its
// rows: the caption, the widget (or the caption over the whole row when the
// widget is the marker), one row per view; then reloaded. Tests reach each
// row's caption and widget and the caption's field-state table.
#pragma once

#include <windows.h>

#include "views/field_state.h"
#include "views/view.h"
#include "widgets/field_pane.h"
#include "widgets/text_edit.h"
#include "widgets/widget_gui.h"

#include <deque>
#include <string>

namespace vform {

struct Row {
    Reference<IView> view;
    IWindow* label = nullptr;
    IWindow* widget = nullptr;
};

// A host that keeps its size when a view relays out the top window (a
// radio view showing a number, a list adding a row): its wanted size is
// the size it was given.
class FormHost : public wgui::Host {
public:
    explicit FormHost(Rect const& at) : wgui::Host(at), m_size(at.width(), at.height()) {}
    Point computeSize(int, int) override { return m_size; }
    // Lays the children out again without moving the native window (a
    // move makes the display server answer, which takes seconds here).
    void doRelayout() override {
        layout();
        invalidate(false);
    }

private:
    Point m_size;
};

class Form {
public:
    explicit Form(Rect const& at = Rect(40, 40, 480, 400)) : m_at(at) {
        m_pane = createFieldPane(false);
    }
    ~Form() {
        if (m_host) {
            m_host->destroy();
            wgui::pump();
        }
    }

    // Lays the view out in a new row; not yet reloaded.
    Row& add(IView* view) { return addWith(view, view->createLabel()); }
    // The same with a caption of the test's own.
    Row& addWith(IView* view, IWindow* label) {
        Row row;
        row.view = view;
        row.label = label;
        row.widget = view->createWidget(row.label);
        if (row.widget == wholeRowMarker() || !row.widget)
            m_pane->insertWideAfter(row.label, nullptr);
        else if (!row.label)
            m_pane->insertWideAfter(row.widget, nullptr);
        else
            m_pane->insertAfter(row.label, row.widget, nullptr, nullptr);
        m_rows.push_back(row);
        return m_rows.back();
    }

    // Shows the form and reloads every view.
    void open() {
        m_host = new FormHost(m_at);
        m_host->fillWithChild = true;
        m_host->add(m_pane);
        wgui::open(m_host);
        for (Row& row : m_rows)
            row.view->reload();
        wgui::pump();
    }

    HWND hwnd() { return m_host->getHandle(); }
    template <class F> void each(F f) {
        for (Row& row : m_rows)
            f(row.view.get());
    }
    IWindow* host() { return m_host; }

    // Gives the window the focus and types the text into it.
    void type(IWindow* window, char const* text) {
        window->requestFocus();
        wgui::pump();
        for (char const* c = text; *c; ++c)
            wgui::postChar(hwnd(), *c);
        wgui::pump();
    }
    void key(IWindow* window, int vk) {
        window->requestFocus();
        wgui::pump();
        wgui::postKey(hwnd(), vk);
        wgui::pump();
    }
    // Types the text after the edit's text.
    void append(IWindow* window, char const* text) {
        window->requestFocus();
        wgui::pump();
        unsigned int end = window->getText().size();
        static_cast<ITextEdit*>(window->cast(ITextEdit::ID))->setSelection(end, end);
        type(window, text);
    }
    // Selects all of the edit's text, then types over it.
    void retype(IWindow* window, char const* text) {
        static_cast<ITextEdit*>(window->cast(ITextEdit::ID))
            ->setSelection(0, static_cast<unsigned>(-1));
        type(window, text);
    }
    // Whether any pixel of the window's bounds has the colour.
    bool shows(IWindow* window, COLORREF colour) {
        Rect r = window->getBounds();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (wgui::pixelAt(hwnd(), Point(x, y)) == colour)
                    return true;
        return false;
    }

private:
    Rect m_at;
    Reference<IFieldPane> m_pane;
    Reference<FormHost> m_host;
    std::deque<Row> m_rows;
};

inline std::string str(string const& s) {
    return std::string(s.c_str(), s.size());
}

} // namespace vform
