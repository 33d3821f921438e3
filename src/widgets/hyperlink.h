// The hyperlink: an underlined blue text with the hand cursor that reports a
// click to one listener. Callers make it directly (there is no factory) and
// then set the listener.
#pragma once

#include "uik/window.h"

class Hyperlink : public IWindow {
public:
    explicit Hyperlink(string const& text);

    // Replaces the listener; null clears it.
    void setListener(EventListener* listener);

    void realize(IWindow* parent) override;
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    CursorHandle getCursor(Point const& pt) override;
    Point computeSize(int width, int height) override;
    void dpiChanged() override;
    void setText(string const& text) override;

private:
    string m_text;
    Point m_measured;
    // Between the press and its release over the hyperlink.
    bool m_pressed;
    Reference<EventListener> m_listener;
};
