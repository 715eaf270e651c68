#pragma once
// Control: a small, null-safe handle on a widget of a skin, with the operations pages use.
// Every operation on a missing control (FindControl found nothing) does nothing and reads
// as empty / 0 / false, so a skin without some control never crashes a page.
//
// Widget kinds behind the operations (as written in the skins):
//   label QLabel, button QPushButton/QToolButton, option QRadioButton or a checkable button in a
//   QButtonGroup / with autoExclusive, check box QCheckBox, edit QLineEdit, slider QSlider,
//   progress QProgressBar, combo QComboBox, list QListView (ui/list_model.h), tab layout QStackedWidget or
//   QTabWidget, container any QWidget / QFrame, colour palette pl::ui::ColorPalette.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>

namespace pl::ui {

class Control {
  public:
    Control() = default;
    explicit Control(QWidget* w) : w_(w) {}

    explicit operator bool() const { return !w_.isNull(); }
    QWidget* widget() const { return w_.data(); }
    template <class T> T* as() const { return qobject_cast<T*>(w_.data()); }
    QString Name() const;
    bool operator==(const Control& o) const { return w_ == o.w_; }

    // Finds a descendant by objectName (e.g. the labels inside a list row).
    Control Find(const QString& name) const;

    // --- text ---------------------------------------------------------------------------
    // Labels, buttons, options and check boxes store the given text as a language key and show
    // its language text, unless the lookup is switched off (SetResourceText(false), or the skin
    // property resourcetext=false); edits always take the text as it is.
    void SetText(const QString& text);
    // The stored text: the key for controls with lookup on, otherwise what is shown / typed.
    QString GetText() const;
    // What the user sees.
    QString ShownText() const;
    void SetResourceText(bool lookup);
    bool IsResourceText() const;
    void SetToolTip(const QString& key); // looked up like SetText
    void SetMaxChar(int n);              // edits

    // --- state --------------------------------------------------------------------------
    void SetVisible(bool visible);
    bool IsVisible() const; // the control's own flag (true even while its window is hidden)
    void SetEnabled(bool enabled);
    bool IsEnabled() const;
    void SetFocus();

    // Options: selecting one deselects the others of its group; notify=true raises
    // "selectchanged" exactly as a user's click does.
    void Select(bool selected = true, bool notify = true);
    bool IsSelected() const;
    // Check boxes. A change from code raises "checkclick" only when notify is true.
    void SetCheck(bool checked, bool notify = false);
    bool GetCheck() const;

    // --- sliders and progress bars (no notification from code) --------------------------
    void SetMinValue(int v);
    void SetMaxValue(int v);
    void SetRange(int min, int max);
    int GetMinValue() const;
    int GetMaxValue() const;
    void SetValue(int v);
    int GetValue() const;

    // --- combos, lists and tab layouts ---------------------------------------------------
    // Text items; height > 0 fixes the item height (pixels; a list's rows share one height).
    // lookup=true treats text as a key. Adding never selects: a combo or list with no current
    // item keeps none. A text item is a row of the list's model, drawn without a widget.
    int AddItem(const QString& text, int height = -1, bool lookup = false);
    // Lists: appends a row widget (typically built with LoadSkin from a row skin); the list takes it.
    int AddRow(QWidget* row, int height);
    void InsertRow(int index, QWidget* row, int height);
    // The row widget of a list item (text items are rows too), for Find() and SetBkImage. A text
    // item gets its widget on first use: prefer SetItemBkImage / SetItemText for text items.
    Control Item(int index) const;
    QString ItemText(int index) const;
    void SetItemText(int index, const QString& text);
    // A list item's background image (SetBkImage's format), drawn under its text.
    void SetItemBkImage(int index, const QString& image);
    QString ItemBkImage(int index) const;
    // No notification; removing the current item leaves none current (GetCurSel() == -1).
    void RemoveItem(int index);
    void RemoveAll(); // no notification
    // Lists: removes row index like RemoveItem and gives back its row widget when the list
    // painted it (a page may add it again later instead of building a new one); else nullptr.
    QWidget* TakeRow(int index);
    int GetCount() const;
    // Combos, lists and tab layouts. notify=true raises "itemselect" (combo, list) as the user's
    // choice does; -1 clears the selection (never notifies). takeFocus=false keeps focus where it is.
    void SelectItem(int index, bool notify = true, bool takeFocus = false);
    int GetCurSel() const;
    void EnsureVisible(int index); // lists: scroll the item into view
    void ScrollToEnd();            // lists

    // --- looks ---------------------------------------------------------------------------
    // 0xAARRGGBB; 0 clears it (the theme's background shows again).
    void SetBkColor(uint32_t argb);
    uint32_t GetBkColor() const;
    // "res='skins/lock.png' dest='160,0,190,30'": the image (relative to the res directory) drawn
    // into the rectangle left,top,right,bottom of the control, under its text. A plain file name
    // fills the control. An empty string removes it.
    void SetBkImage(const QString& image);
    QString GetBkImage() const;

    // --- colour palette ------------------------------------------------------------------
    void SetSelectColor(uint32_t argb);
    uint32_t GetSelectColor() const;

    // --- timers --------------------------------------------------------------------------
    // Raises "timer" (wparam = id) from this control every ms until KillTimer. Setting an id
    // that runs restarts it.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool HasTimer(int id) const;

  private:
    QPointer<QWidget> w_;
};

} // namespace pl::ui
