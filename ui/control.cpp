/*
 * Carries out each Control operation on the Qt widget behind the handle, choosing the branch by
 * the widget's class. The handle itself holds just a pointer: text keys, the base style sheet,
 * colours and timers are kept on the widget as properties or child objects, so several handles on
 * one widget agree. Combo and list contents go through the ListModel that ModelFor finds or
 * attaches. Changes meant to be silent run while a SuppressNotify object is in scope, and changes
 * to a widget's text or look are followed by RowContentChanged.
 */
#include "ui/control.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <map>
#include <optional>

#include "ui/color_palette.h"
#include "ui/internal.h"
#include "ui/language.h"
#include "ui/list_model.h"
#include "ui/notify.h"
#include "ui/toolkit.h"

namespace pl::ui {
namespace {

// The toolkit model of a combo or list, given to it now when it was built in code and never
// wired (so the facade works on it as on one from a skin).
ListModel* ModelFor(QWidget* w) {
    if (!w)
        return nullptr;
    if (ListModel* m = ModelOf(w))
        return m;
    // The result can still be null for other widget kinds; GetCount relies on that to go on to
    // stacked and tab widgets.
    detail::AttachListModel(w);
    return ModelOf(w);
}

// The model is ensured before the view is returned, since callers use l->model() without testing
// it.
QListView* ViewFor(QWidget* w) {
    ModelFor(w);
    return ListViewOf(w);
}

// The name is the only link between an id and its timer: SetTimer, KillTimer and HasTimer all
// search for it, e.g. pl_timer_3 for id 3.
QString TimerName(int id) {
    return QStringLiteral("pl_timer_%1").arg(id);
}

// The label has no parent yet, so it belongs to the caller until it is placed in a list. Its
// resourcetext property records whether the row's text is a key, which later SetText and GetText
// calls on the row depend on.
QLabel* MakeTextRow(const QString& text, bool lookup) {
    auto* label = new QLabel;
    label->setProperty("listrow", true);
    label->setProperty("resourcetext", lookup);
    if (lookup)
        detail::ShowKeyText(label, text);
    else
        label->setText(text);
    return label;
}

} // namespace

QString Control::Name() const {
    return w_ ? w_->objectName() : QString();
}

// An empty name must not reach findChild, where a null string matches a child of any name.
Control Control::Find(const QString& name) const {
    if (!w_ || name.isEmpty())
        return Control();
    return Control(w_->findChild<QWidget*>(name));
}

void Control::SetText(const QString& text) {
    if (!w_)
        return;
    if (detail::LookupOn(w_))
        detail::ShowKeyText(w_, text);
    else {
        // An invalid QVariant removes the property, so no key outlives the text it belonged to.
        w_->setProperty("pl_textkey", QVariant());
        detail::RawSetText(w_, text);
    }
    detail::RowContentChanged(w_);
}

QString Control::GetText() const {
    if (!w_)
        return {};
    if (detail::LookupOn(w_)) {
        const QVariant key = w_->property("pl_textkey");
        // With no key stored, the shown text is the best answer and is returned below.
        if (key.isValid())
            return key.toString();
    }
    return detail::RawText(w_);
}

QString Control::ShownText() const {
    return w_ ? detail::RawText(w_) : QString();
}

void Control::SetResourceText(bool lookup) {
    if (!w_ || IsResourceText() == lookup)
        return;
    // The text has to be read before the property changes, because GetText answers by the current
    // mode. Switching lookup off therefore shows the key itself, and switching it on uses the
    // shown text as a key.
    const QString current = GetText();
    w_->setProperty("resourcetext", lookup);
    SetText(current);
}

bool Control::IsResourceText() const {
    return w_ && detail::LookupOn(w_);
}

void Control::SetToolTip(const QString& key) {
    if (!w_)
        return;
    // The key is kept as well, since the looked-up text alone does not tell which entry it came
    // from.
    w_->setProperty("pl_tipkey", key);
    w_->setToolTip(pl::ui::GetText(key));
}

void Control::SetMaxChar(int n) {
    if (auto* e = as<QLineEdit>())
        e->setMaxLength(n);
}

void Control::SetVisible(bool visible) {
    if (!w_)
        return;
    w_->setVisible(visible);
    detail::RowContentChanged(w_);
}

bool Control::IsVisible() const {
    return w_ && !w_->isHidden();
}

void Control::SetEnabled(bool enabled) {
    if (w_)
        w_->setEnabled(enabled);
}

bool Control::IsEnabled() const {
    return w_ && w_->isEnabled();
}

void Control::SetFocus() {
    if (w_)
        w_->setFocus(Qt::OtherFocusReason);
}

void Control::Select(bool selected, bool notify) {
    auto* b = as<QAbstractButton>();
    if (!b)
        return;
    // The optional lets the suppression last to the end of the function, early returns included,
    // yet exist only when notify is false.
    std::optional<detail::SuppressNotify> quiet;
    if (!notify)
        quiet.emplace();
    if (!selected && b->group() && b->group()->exclusive()) {
        // An exclusive group refuses to uncheck its checked button; do it the long way.
        QButtonGroup* g = b->group();
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
        return;
    }
    // Buttons that are autoExclusive without a group refuse to be unchecked in the same way, so
    // the flag is lifted for the moment of the change.
    if (!selected && b->autoExclusive()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        return;
    }
    // Qt ignores setChecked on a button that is not checkable, so a plain push button is made
    // checkable here.
    if (!b->isCheckable())
        b->setCheckable(true);
    b->setChecked(selected);
}

bool Control::IsSelected() const {
    auto* b = as<QAbstractButton>();
    return b && b->isChecked();
}

void Control::SetCheck(bool checked, bool notify) {
    auto* b = as<QAbstractButton>();
    // Setting the state the button already has raises nothing, even with notify.
    if (!b || b->isChecked() == checked)
        return;
    {
        // The change itself is silent in either case. The block ends the suppression before Raise,
        // which then sends one notification carrying 1 or 0.
        detail::SuppressNotify quiet;
        b->setChecked(checked);
    }
    if (notify)
        detail::Raise(b, notify::kCheckClick, checked ? 1 : 0);
}

bool Control::GetCheck() const {
    return IsSelected();
}

void Control::SetMinValue(int v) {
    // Raising the minimum can move the value too, and that must stay silent: a slider at 10 given
    // a minimum of 20 goes to 20.
    detail::SuppressNotify quiet;
    if (auto* s = as<QAbstractSlider>())
        s->setMinimum(v);
    else if (auto* p = as<QProgressBar>())
        p->setMinimum(v);
}

void Control::SetMaxValue(int v) {
    detail::SuppressNotify quiet;
    if (auto* s = as<QAbstractSlider>())
        s->setMaximum(v);
    else if (auto* p = as<QProgressBar>())
        p->setMaximum(v);
}

// Setting both limits in one call avoids a passing range that could clamp the value, as two
// separate calls might.
void Control::SetRange(int min, int max) {
    detail::SuppressNotify quiet;
    if (auto* s = as<QAbstractSlider>())
        s->setRange(min, max);
    else if (auto* p = as<QProgressBar>())
        p->setRange(min, max);
}

int Control::GetMinValue() const {
    if (auto* s = as<QAbstractSlider>())
        return s->minimum();
    if (auto* p = as<QProgressBar>())
        return p->minimum();
    return 0;
}

int Control::GetMaxValue() const {
    if (auto* s = as<QAbstractSlider>())
        return s->maximum();
    if (auto* p = as<QProgressBar>())
        return p->maximum();
    return 0;
}

// Set the range first: a slider clamps a value outside its range, while a progress bar ignores it.
void Control::SetValue(int v) {
    detail::SuppressNotify quiet;
    if (auto* s = as<QAbstractSlider>())
        s->setValue(v);
    else if (auto* p = as<QProgressBar>())
        p->setValue(v);
}

int Control::GetValue() const {
    if (auto* s = as<QAbstractSlider>())
        return s->value();
    if (auto* p = as<QProgressBar>())
        return p->value();
    return 0;
}

int Control::AddItem(const QString& text, int height, bool lookup) {
    detail::SuppressNotify quiet;
    ListModel* model = ModelFor(w_);
    if (!model)
        return -1;
    // The text goes into either key or text. Other methods recognise a lookup row by its non-empty
    // key, so an empty key counts as plain text.
    ListModel::Row row;
    (lookup ? row.key : row.text) = text;
    row.height = height;
    if (auto* c = as<QComboBox>()) {
        // Filling an empty combo selects nothing (Qt would pick item 0 silently): the page's
        // first SelectItem then notifies.
        const bool noneCurrent = c->currentIndex() < 0;
        const int i = model->Insert(model->rowCount(), std::move(row));
        if (noneCurrent)
            c->setCurrentIndex(-1);
        return i;
    }
    return model->Insert(model->rowCount(), std::move(row));
}

int Control::AddRow(QWidget* row, int height) {
    QListView* l = ViewFor(w_);
    if (!l || !row) {
        // The list takes ownership even when the call fails, so the row is deleted here and the
        // caller must not use it after -1. Deleting null does nothing.
        delete row;
        return -1;
    }
    const int index = l->model()->rowCount();
    InsertRow(index, row, height);
    return index;
}

void Control::InsertRow(int index, QWidget* row, int height) {
    QListView* l = ViewFor(w_);
    if (!l || !row) {
        delete row;
        return;
    }
    detail::SuppressNotify quiet;
    ListModel* model = ModelOf(l);
    ListModel::Row entry;
    // A height of 0 or less means the row's own size hint.
    entry.height = height > 0 ? height : row->sizeHint().height();
    entry.widget = row;
    // Insert reports where the row went, and the widget is placed at that index rather than the
    // requested one. The model must hold the row before there is an index to place a widget at.
    index = model->Insert(index, std::move(entry));
    WireControls(row);
    detail::PlaceRowWidget(l, index, row);
}

Control Control::Item(int index) const {
    QListView* l = ViewFor(w_);
    ListModel* model = ModelOf(l);
    const ListModel::Row* r = model ? model->At(index) : nullptr;
    if (!r)
        return Control();
    if (!r->widget) {
        // A plain text row has no widget of its own: it gets one now (a label, as a text row
        // looks), for callers that work on the row as a control.
        const bool lookup = !r->key.isEmpty();
        QLabel* label = MakeTextRow(lookup ? r->key : r->text, lookup);
        if (!r->bkImage.isEmpty())
            detail::InstallBkImage(label, r->bkImage);
        WireControls(label);
        detail::PlaceRowWidget(l, index, label);
    }
    // The row is read from the model again, as r was fetched before the label was placed.
    return Control(model->At(index)->widget);
}

QString Control::ItemText(int index) const {
    ListModel* model = ModelFor(w_);
    const ListModel::Row* r = model ? model->At(index) : nullptr;
    if (!r)
        return {};
    // Once a row has a widget, its text may have been changed through Item(), so the widget is
    // asked and not the model.
    if (r->widget)
        return Control(r->widget).GetText();
    return r->key.isEmpty() ? r->text : r->key;
}

void Control::SetItemText(int index, const QString& text) {
    ListModel* model = ModelFor(w_);
    const ListModel::Row* r = model ? model->At(index) : nullptr;
    if (!r)
        return;
    if (r->widget) {
        Control(r->widget).SetText(text);
        return;
    }
    // The row keeps its kind: new text for a lookup row is taken as a key.
    model->SetText(index, text, !r->key.isEmpty());
    // A closed combo displays its current item, so it needs a repaint when that text changes.
    if (auto* c = as<QComboBox>(); c && c->currentIndex() == index)
        c->update();
}

void Control::SetItemBkImage(int index, const QString& image) {
    ListModel* model = ModelFor(w_);
    const ListModel::Row* r = model ? model->At(index) : nullptr;
    if (!r)
        return;
    // Unlike SetItemText, this carries on to the model after the widget, so both are given the
    // image.
    if (r->widget) {
        detail::InstallBkImage(r->widget, image);
        detail::RowContentChanged(r->widget);
    }
    model->SetBkImage(index, image);
}

QString Control::ItemBkImage(int index) const {
    ListModel* model = ModelFor(w_);
    const ListModel::Row* r = model ? model->At(index) : nullptr;
    if (!r)
        return {};
    return r->widget ? r->widget->property("pl_bkimage").toString() : r->bkImage;
}

void Control::RemoveItem(int index) {
    // Removing the current item leaves no current item (Qt would move it to a neighbour
    // silently), so the page's next SelectItem notifies as it expects.
    detail::SuppressNotify quiet;
    ListModel* model = ModelFor(w_);
    if (!model || !model->At(index))
        return;
    if (auto* c = as<QComboBox>()) {
        // This has to be asked before the removal, after which the same index can mean a
        // neighbouring row.
        const bool current = c->currentIndex() == index;
        model->removeRows(index, 1);
        if (current)
            c->setCurrentIndex(-1);
    } else if (QListView* l = ViewFor(w_)) {
        const bool current = l->currentIndex().row() == index;
        model->removeRows(index, 1);
        if (current) {
            // Qt keeps the current item and the selection separately, and both have to go.
            l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
            l->clearSelection();
        }
    }
}

QWidget* Control::TakeRow(int index) {
    detail::SuppressNotify quiet;
    QListView* l = ViewFor(w_);
    ListModel* model = ModelOf(l);
    if (!model || !model->At(index))
        return nullptr;
    // As in RemoveItem, the current row is compared before the rows shift.
    const bool current = l->currentIndex().row() == index;
    QWidget* row = model->Take(index);
    if (current) {
        l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        l->clearSelection();
    }
    return row;
}

void Control::RemoveAll() {
    detail::SuppressNotify quiet;
    if (ListModel* model = ModelFor(w_))
        model->Clear();
}

int Control::GetCount() const {
    if (ListModel* model = ModelFor(w_))
        return model->rowCount();
    if (auto* s = as<QStackedWidget>())
        return s->count();
    if (auto* t = as<QTabWidget>())
        return t->count();
    return 0;
}

void Control::SelectItem(int index, bool notify, bool takeFocus) {
    if (!w_)
        return;
    std::optional<detail::SuppressNotify> quiet;
    if (!notify || index < 0)
        quiet.emplace();
    if (auto* c = as<QComboBox>()) {
        // An index past the end changes neither selection nor focus. A negative one passes this
        // test and clears the combo.
        if (index >= c->count())
            return;
        c->setCurrentIndex(index);
    } else if (QListView* l = ViewFor(w_)) {
        if (index >= l->model()->rowCount())
            return;
        if (index < 0) {
            l->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
            l->clearSelection();
        } else {
            // Current item and selection move together, and ClearAndSelect drops the previous
            // selection.
            l->selectionModel()->setCurrentIndex(l->model()->index(index, 0),
                                                 QItemSelectionModel::ClearAndSelect);
        }
    } else if (auto* s = as<QStackedWidget>()) {
        // A tab layout cannot show nothing, so -1 or an index past the end leaves the page as it
        // is; the focus is still taken if asked for.
        if (index >= 0 && index < s->count())
            s->setCurrentIndex(index);
    } else if (auto* t = as<QTabWidget>()) {
        if (index >= 0 && index < t->count())
            t->setCurrentIndex(index);
    } else {
        return;
    }
    if (takeFocus)
        w_->setFocus(Qt::OtherFocusReason);
}

int Control::GetCurSel() const {
    if (auto* c = as<QComboBox>())
        return c->currentIndex();
    // With no current item the index is invalid and its row is -1, the same answer a combo gives.
    if (QListView* l = ViewFor(w_))
        return l->currentIndex().row();
    if (auto* s = as<QStackedWidget>())
        return s->currentIndex();
    if (auto* t = as<QTabWidget>())
        return t->currentIndex();
    return -1;
}

void Control::EnsureVisible(int index) {
    QListView* l = ViewFor(w_);
    if (l && index >= 0 && index < l->model()->rowCount())
        l->scrollTo(l->model()->index(index, 0));
}

void Control::ScrollToEnd() {
    if (QListView* l = ViewFor(w_))
        l->scrollToBottom();
}

void Control::SetBkColor(uint32_t argb) {
    if (!w_)
        return;
    // The original sheet is saved once, before the first colour. Saving it on each call would
    // include the previous colour's rule, and rules would pile up. An empty sheet still makes a
    // valid property, so it is not saved twice.
    if (!w_->property("pl_basesheet").isValid())
        w_->setProperty("pl_basesheet", w_->styleSheet());
    const QString base = w_->property("pl_basesheet").toString();
    // Clearing removes the property, and GetBkColor then reads 0 from the invalid variant.
    w_->setProperty("pl_bkcolor", argb == 0 ? QVariant() : QVariant(uint(argb)));
    if (argb == 0) {
        w_->setStyleSheet(base);
        detail::RowContentChanged(w_);
        return;
    }
    // For example, 0x80FF0000 becomes rgba(255, 0, 0, 128).
    const QString rule = QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                             .arg((argb >> 16) & 0xFF)
                             .arg((argb >> 8) & 0xFF)
                             .arg(argb & 0xFF)
                             .arg((argb >> 24) & 0xFF);
    // Some widgets, such as QWidget subclasses without their own styled painting, need this
    // attribute to show a style sheet background.
    w_->setAttribute(Qt::WA_StyledBackground, true);
    w_->setStyleSheet(base.isEmpty() ? rule : base + QLatin1Char('\n') + rule);
    detail::RowContentChanged(w_);
}

uint32_t Control::GetBkColor() const {
    if (!w_)
        return 0;
    return w_->property("pl_bkcolor").toUInt();
}

void Control::SetBkImage(const QString& image) {
    if (!w_)
        return;
    detail::InstallBkImage(w_, image);
    detail::RowContentChanged(w_);
}

QString Control::GetBkImage() const {
    return w_ ? w_->property("pl_bkimage").toString() : QString();
}

void Control::SetSelectColor(uint32_t argb) {
    if (auto* p = as<ColorPalette>())
        p->SetSelectColor(argb);
}

uint32_t Control::GetSelectColor() const {
    auto* p = as<ColorPalette>();
    return p ? p->GetSelectColor() : 0;
}

void Control::SetTimer(int id, int ms) {
    if (!w_)
        return;
    // Only direct children count, because a control nested inside this one may run a timer with
    // the same id.
    auto* t = w_->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly);
    if (!t) {
        t = new QTimer(w_);
        t->setObjectName(TimerName(id));
        QWidget* w = w_;
        // The widget is the timer's parent and also the connection's context, so the captured
        // pointer is not used after the widget is gone.
        QObject::connect(t, &QTimer::timeout, w,
                         [w, id] { detail::Raise(w, notify::kTimer, uintptr_t(id), id); });
    }
    // Starting a running timer restarts it with the new interval. Negative times become 0, which
    // fires on every pass of the event loop.
    t->start(std::max(ms, 0));
}

void Control::KillTimer(int id) {
    if (!w_)
        return;
    if (auto* t = w_->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly)) {
        t->stop();
        // deleteLater leaves the timer a child until the event loop gets to it. Without its name,
        // a SetTimer for the same id in the meantime creates a new timer instead of restarting the
        // one about to be deleted.
        t->setObjectName(QString());
        t->deleteLater();
    }
}

bool Control::HasTimer(int id) const {
    if (!w_)
        return false;
    auto* t = w_->findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly);
    return t && t->isActive();
}

} // namespace pl::ui
