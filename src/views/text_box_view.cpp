// The text box views (see text_box_view.h): TextBoxView and its variants,
// which differ only in what reload shows. They never count as changed or
// invalid and never write, so a form of them commits without touching its
// values.
#include "views/text_box_view.h"

#include "values/convertor.h"
#include "views/view.h"
#include "uik/notifier.h"
#include "uik/window.h"
#include "widgets/label.h"
#include "widgets/listener_list.h"
#include "widgets/num_bar.h"
#include "widgets/static_box.h"
#include "widgets/text_edit.h"
#include "widgets/tooltip_source.h"

namespace {

// The system colour index that OptionalTextBoxView hands to SysColor for the text of any state
// byte other than 1.
int const kButtonShadowColour = 16;

// The read-only field. m_showLevel starts at 1, so a new view counts as shown. Show and hide nest:
// each hide must be matched by a show before the view appears again.
class TextBoxView : public IView, public ITooltipSource {
public:
    // If the convertor has a notifier, every notification it sends reloads the view. The
    // destructor removes this same listener.
    TextBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width,
                unsigned int lines)
        : m_name(name), m_data(data), m_convertor(convertor), m_width(width), m_lines(lines),
          m_showLevel(1) {
        m_notifier = m_convertor->getNotifier();
        if (m_notifier) {
            m_notifierListener = createMemberListener(this, &TextBoxView::convertorNotified);
            m_notifier->add(m_notifierListener);
        }
    }

    ~TextBoxView() override {
        if (m_notifier)
            m_notifier->remove(m_notifierListener);
    }

    // Both ids give the display window, and both give null until createWidget or a caption-less
    // createLabel has made it.
    void* cast(unsigned int id) override {
        if (id == DISPLAY_WINDOW_ID)
            return m_widget.get();
        if (id == IWindow::ID)
            return m_widget ? m_widget->cast(IWindow::ID) : nullptr;
        return nullptr;
    }

    void* value() override { return m_data; }
    void addValueListener(EventListener* listener) override { m_valueListeners.add(listener); }
    void removeValueListener(EventListener* listener) override {
        m_valueListeners.remove(listener);
    }

    // With an empty name the display itself takes the caption's place. m_widget is then set, so
    // the later createWidget call returns null and the row has only one window.
    IWindow* createLabel() override {
        if (m_name.empty())
            return createWidget(nullptr);
        m_label = ::createLabel(m_name + ":", false);
        return m_label;
    }

    // Makes the display at most once. A second call, or a call after a caption-less createLabel,
    // returns null.
    IWindow* createWidget(IWindow*) override {
        if (m_widget)
            return nullptr;
        m_widget = makeDisplay();
        return m_widget;
    }

    // toCrLf turns bare line feeds into line breaks for the multi-line edit. The value listeners
    // hear every reload, even one whose text is the same as before.
    void reload() override {
        if (!m_widget)
            return;
        m_widget->setText(toCrLf(m_convertor->toString(m_data)));
        publishValue();
    }

    // Nothing here ever records a change or an error, so saving a form of these views writes
    // nothing to their values.
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    // Example: from level 1, hide gives 0 and hides the view; a second hide gives -1 with no
    // effect. A show then gives 0 and the view stays hidden; the next show makes it visible again
    // at level 1.
    void show() override {
        if (m_showLevel++ == 0)
            setVisible(true);
    }
    void hide() override {
        if (--m_showLevel == 0)
            setVisible(false);
    }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

    // The hint is computed from the text shown at this moment, not from the stored value.
    string getTooltipText() override {
        return m_widget ? m_convertor->hint(m_widget->getText()) : string();
    }

protected:
    // Lines above 1 give a read-only multi-line edit with that many rows; 0 or 1 give a one-line
    // static box. A width of 0 leaves the edit at its default column count.
    virtual IWindow* makeDisplay() {
        if (m_lines > 1) {
            IWindow* window = createTextEdit(true, false);
            ITextEdit* edit = static_cast<ITextEdit*>(window->cast(ITextEdit::ID));
            edit->setEditable(false);
            edit->setTooltipSource(this);
            if (m_width != 0)
                edit->setColumns(static_cast<int>(m_width));
            edit->setRows(static_cast<int>(m_lines));
            return window;
        }
        IStaticBox* box = createStaticBox(string(), m_width);
        box->setTooltipSource(this);
        return box;
    }

    void publishValue() { m_valueListeners.fireEvent(); }

    // Accessors for the variants, which replace reload or createWidget but keep the base's
    // members.
    IWindow* display() const { return m_widget; }
    void setDisplay(IWindow* window) { m_widget = window; }
    void* data() const { return m_data; }
    IConvertor* convertor() const { return m_convertor; }

private:
    void convertorNotified(IBase*) { reload(); }

    void setVisible(bool visible) {
        if (m_label)
            m_label->setVisible(visible);
        if (m_widget)
            m_widget->setVisible(visible);
    }

    string m_name;
    void* m_data;
    Reference<IConvertor> m_convertor;
    unsigned int m_width;
    unsigned int m_lines;
    Reference<IWindow> m_label;
    Reference<IWindow> m_widget;
    Reference<Notifier> m_notifier;
    Reference<EventListener> m_notifierListener;
    ListenerList m_valueListeners;
    int m_showLevel;
};

class OptionalTextBoxView : public TextBoxView {
public:
    OptionalTextBoxView(string const& name, unsigned char const* stateFlag, void* data,
                        IConvertor* convertor)
        : TextBoxView(name, data, convertor, 0, 0), m_stateFlag(stateFlag) {}

    void reload() override {
        IWindow* box = display();
        if (!box)
            return;
        // State 0 only clears the text and leaves the colour as the last state set it.
        if (*m_stateFlag == 0) {
            box->setText(string());
            return;
        }
        box->setForeground(*m_stateFlag == 1 ? Color(0, 0, 0)
                                             : Color(SysColor(kButtonShadowColour)));
        box->setText(convertor()->toString(data()));
    }

private:
    unsigned char const* m_stateFlag;
};

class TextSlotBoxView : public TextBoxView {
public:
    TextSlotBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width)
        : TextBoxView(name, data, convertor, width, 0) {}

    void reload() override {
        IWindow* box = display();
        if (!box)
            return;
        // The convertor's hasValue decides between the value's text and an empty box.
        box->setText(convertor()->hasValue(data()) ? convertor()->toString(data()) : string());
        publishValue();
    }
};

// The bar is created in the constructor, before any createWidget call, and is kept by m_bar for
// every later reload. m_valueConvertor is null unless checkValue was given, and that null turns
// off gap detection.
class NumBarView : public TextBoxView {
public:
    NumBarView(string const& name, void* data, IConvertor* convertor, bool checkValue,
               unsigned int width, int offset, int fullScale, vector<unsigned int> const& levels,
               vector<string> const& labels, vector<Color> const& colours)
        : TextBoxView(name, data, convertor, width, 1),
          m_valueConvertor(checkValue ? convertor : nullptr) {
        m_bar = createNumBar(string(), width, offset, fullScale, levels, labels, colours);
    }

    // Hands over the prebuilt bar as the display the first time only. Later calls return null.
    IWindow* createWidget(IWindow*) override {
        if (display())
            return nullptr;
        setDisplay(m_bar);
        return m_bar;
    }

    void reload() override {
        if (!display())
            return;
        m_bar->setText(convertor()->toString(data()));
        // A gap goes to the bar as 0xFFFFFFFF. Otherwise the value is read as an unsigned int at
        // data, so data must point to one.
        bool gap = m_valueConvertor && !m_valueConvertor->hasValue(data());
        m_bar->addValue(gap ? 0xFFFFFFFFu : *static_cast<unsigned int const*>(data()));
        publishValue();
    }

private:
    Reference<IConvertor> m_valueConvertor;
    Reference<INumBar> m_bar;
};

} // namespace

// Each carriage return is judged by the input character before it. Example: "a\nb\r\nc" gives
// "a\r\nb\r\nc", and a leading "\n" gives "\r\n".
string toCrLf(string const& text) {
    string out;
    for (unsigned int i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Each factory returns a new view of the matching kind. The convertor is held by a Reference for
// the view's whole life.
IView* textBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width,
                   unsigned int lines) {
    return new TextBoxView(name, data, convertor, width, lines);
}

IView* optionalTextBoxView(string const& name, unsigned char const* stateFlag, void* data,
                           IConvertor* convertor) {
    return new OptionalTextBoxView(name, stateFlag, data, convertor);
}

IView* textSlotBoxView(string const& name, void* data, IConvertor* convertor, unsigned int width) {
    return new TextSlotBoxView(name, data, convertor, width);
}

IView* numBarView(string const& name, void* data, IConvertor* convertor, bool checkValue,
                  unsigned int width, int offset, int fullScale, vector<unsigned int> const& levels,
                  vector<string> const& labels, vector<Color> const& colours) {
    return new NumBarView(name, data, convertor, checkValue, width, offset, fullScale, levels,
                          labels, colours);
}
