// One button of a toolbar: a lightweight window that paints itself, takes
// mouse and key presses, shows its drop-down menu, offers its tooltip and
// answers the default-button interface. The toolbar owns the buttons and
// sets their fields; the button tells its listener.
#pragma once

#include "base/string.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "uik/menu.h"
#include "uik/toolbar.h"

class ToolbarButton : public IWindow, public IDefaultButton {
public:
    enum Flag {
        InVertical = 0x01,
        Default = 0x02,
        Pressed = 0x04,
        Toggle = 0x08,
        Checked = 0x10,
    };

    ToolbarButton(int id, string const& text, IIcon* icon, string const& tooltip,
                  unsigned int flags);

    void realize(IWindow* parent) override;
    void paint(IDC* dc) override;
    bool onLButtonDown(int keys, Point const& pt) override;
    bool onLButtonUp(int keys, Point const& pt) override;
    bool onLButtonDblClick(int keys, Point const& pt) override;
    void onFocus() override;
    void onFocusLost() override;
    bool onKeyDown(int key, int lParam) override;
    void* cast(unsigned int id) override;
    IWindow* getTooltipWindow(Point const& pt) override;
    bool isDefault() override;
    // The menu from the bottom-left corner, or the listener told of a click.
    void click() override;

    int getId() const { return m_id; }
    string const& buttonText() const { return m_text; }
    // Answers whether the text changed.
    bool replaceText(string const& text);
    bool hasText() const { return m_text.size() > 0; }
    bool hasIcon() const { return m_icon.get() != nullptr; }
    bool isSeparator() const { return !hasText() && !hasIcon(); }
    IMenu* getMenu() const { return m_menu.get(); }
    void setMenu(IMenu* menu) { m_menu = menu; }
    void setListener(EventListener* listener) { m_listener = listener; }
    bool hasButtonFlag(unsigned int flag) const { return (m_flags & flag) != 0; }
    // Sets or clears the flag and repaints.
    void setButtonFlag(unsigned int flag, bool on);
    int getTextWidth() const { return m_textWidth; }
    void setTextWidth(int width) { m_textWidth = width; }
    // A separator's size along the toolbar; -1: the standard size.
    int getGapSize() const { return m_gapSize; }
    void setGapSize(int size) { m_gapSize = size; }

private:
    // Tells the listener, holding a reference on the button meanwhile.
    void notify(int menuItemId);
    // Tracks the menu below the button: at its left edge, or 20 pixels left
    // of a point more than 100 pixels right of it.
    void showMenu(Point const& at);

    int m_id;
    Reference<IIcon> m_icon;
    string m_text;
    string m_tooltip;
    Reference<IMenu> m_menu;
    Reference<EventListener> m_listener;
    unsigned int m_flags;
    int m_textWidth;
    int m_gapSize;
};

// The drawing objects every toolbar shares: made with the first toolbar and
// again when the system colours change.
void makeToolbarDrawingObjects();
