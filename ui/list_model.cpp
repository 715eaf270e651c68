/*
 * Stores the rows of lists and combos and paints them, including rows described by a widget tree.
 * AttachListModel gives a view or combo its ListModel and ListDelegate; PlaceRowWidget then
 * decides whether a row's widgets are painted by the delegate or shown as a real index widget.
 * Painted trees live under a hidden child of the view, marked by a property that the painting,
 * deletion and repaint code all test. The model deletes painted widgets along with their rows,
 * while index widgets are left to the view.
 */
#include "ui/list_model.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <algorithm>

#include "ui/internal.h"
#include "ui/language.h"

namespace pl::ui {

namespace {

constexpr char kPaintedView[] = "pl_paintedview"; // on a painted row: the view (QObject*)

// Only containers and plain-text labels: what the delegate can paint as the widgets would.
bool Paintable(const QWidget* w) {
    // The test covers the whole tree: one unsuitable descendant makes the entire row a real
    // widget. Labels with rich text or a pixmap fail, since PaintTree draws only plain text.
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return false;
        if (l->pixmap().cacheKey() != QPixmap().cacheKey() && !l->pixmap().isNull())
            return false;
    } else {
        // Compares the exact class, because a subclass may paint or react in ways that the
        // delegate does not reproduce.
        const QMetaObject* m = w->metaObject();
        if (m != &QWidget::staticMetaObject && m != &QFrame::staticMetaObject)
            return false;
        if (auto* f = qobject_cast<const QFrame*>(w); f && f->frameShape() != QFrame::NoFrame)
            return false;
    }
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c); cw && !Paintable(cw))
            return false;
    return true;
}

// Where a list keeps the widgets of its painted rows: a hidden child of the view.
QWidget* HolderOf(QListView* view) {
    // Looks among direct children only and creates the holder on first use, so a view has one. As
    // a child of the view, it is destroyed with it, along with the rows inside.
    static const QString name = QStringLiteral("pl_paintedrows");
    if (auto* h = view->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        return h;
    auto* h = new QWidget(view);
    h->setObjectName(name);
    h->setVisible(false);
    return h;
}

bool IsPainted(const QWidget* w) {
    return w && w->property(kPaintedView).isValid();
}

// Leaves index widgets alone: the view owns those. Null is accepted, so a pointer whose widget is
// already gone does no harm.
void DeletePainted(QWidget* w) {
    if (IsPainted(w))
        delete w;
}

// The widget's backgrounds (colour, image) and, for a label, its text, at `at` in the painter;
// then its shown children.
void PaintTree(QPainter* p, QWidget* w, const QPoint& at, const QRect& clip) {
    const QRect box(at, w->size());
    p->save();
    // The clip keeps a widget's drawing inside both its own box and the row; save and restore keep
    // this clip and the font from reaching the next widget.
    p->setClipRect(box.intersected(clip));
    const QVariant color = w->property("pl_bkcolor");
    if (color.isValid()) {
        const uint argb = color.toUInt();
        p->fillRect(box, QColor::fromRgba(argb));
    }
    const QVariant pix = w->property("pl_bkpixmap");
    if (pix.isValid()) {
        const QPixmap image = pix.value<QPixmap>();
        const QRect dest = w->property("pl_bkdest").toRect();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // The stored rectangle is relative to the widget, so it is moved to the widget's place in
        // the painter; an invalid one stretches the image over the whole box.
        p->drawPixmap(dest.isValid() ? dest.translated(at) : box, image);
    }
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
        QRect r = l->contentsRect().translated(at);
        const int m = l->margin();
        r.adjust(m, m, -m, -m);
        int indent = l->indent();
        // A negative indent is QLabel's automatic one: half the width of an 'x' with a frame,
        // otherwise none.
        if (indent < 0)
            indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        // Swaps left and right for right-to-left layouts before the indent is put on one side.
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (a & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        else if (a & Qt::AlignRight)
            r.setRight(r.right() - indent);
        if (a & Qt::AlignTop)
            r.setTop(r.top() + indent);
        else if (a & Qt::AlignBottom)
            r.setBottom(r.bottom() - indent);
        p->setFont(l->font());
        l->style()->drawItemText(p, r, int(a), l->palette(), l->isEnabled(), l->text(), l->foregroundRole());
    }
    // The children are tested with isHidden, which reads their own state; isVisible would be false
    // for all of them, because the holder above is hidden.
    p->restore();
    for (QObject* c : w->children())
        if (auto* cw = qobject_cast<QWidget*>(c); cw && !cw->isHidden())
            PaintTree(p, cw, at + cw->pos(), clip);
}

// Lays a painted row's widgets out at the row's size (once per size).
void LayOut(QWidget* row, const QSize& size) {
    // The size alone is not enough: RowContentChanged clears the flag when a text changes, which
    // forces a new layout at the same size.
    if (row->size() == size && row->property("pl_laidout").toBool())
        return;
    row->resize(size);
    if (QLayout* l = row->layout()) {
        // A hidden widget gets no resize event until it is shown, so the layout has to be run by
        // hand.
        l->activate();
        l->setGeometry(QRect(QPoint(0, 0), size));
    }
    row->setProperty("pl_laidout", true);
}

} // namespace

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

// The pointer leads into the vector and is valid only until rows are inserted or removed.
// Out-of-range indexes give null, which the other methods use as their range check.
const ListModel::Row* ListModel::At(int index) const {
    return index >= 0 && index < int(rows_.size()) ? &rows_[size_t(index)] : nullptr;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    const Row* r = index.isValid() ? At(index.row()) : nullptr;
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The language text is looked up on each read and not stored, so after a language change
        // the views only need to ask again.
        return r->key.isEmpty() ? r->text : pl::ui::GetText(r->key);
    case Qt::SizeHintRole:
        // Without a fixed height the role is invalid, and the delegate keeps the height that the
        // style suggests.
        return r->height > 0 ? QVariant(QSize(0, r->height)) : QVariant();
    case kKeyRole:
        return r->key.isEmpty() ? QVariant() : QVariant(r->key);
    case kBkImageRole:
        return r->bkImage.isEmpty() ? QVariant() : QVariant(r->bkImage);
    case kRowWidgetRole:
        return r->widget ? QVariant::fromValue(static_cast<QWidget*>(r->widget.data())) : QVariant();
    default:
        return r->other.value(role);
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !At(index.row()))
        return false;
    Row& r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        r.text = value.toString();
        // Without this the old key would still win in data() and the new text would not show.
        r.key.clear();
        break;
    case kKeyRole:
        r.key = value.toString();
        break;
    case Qt::SizeHintRole:
        r.height = value.toSize().height();
        break;
    case kBkImageRole:
        r.bkImage = value.toString();
        break;
    case kRowWidgetRole:
        // The row's widget is set through SetWidget, not through Qt's generic interface.
        return false;
    default:
        r.other.insert(role, value);
        break;
    }
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

bool ListModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count < 1 || row < 0 || row > int(rows_.size()))
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    rows_.insert(rows_.begin() + row, size_t(count), Row{});
    endInsertRows();
    return true;
}

// Widgets are collected first and deleted only after endRemoveRows, when the views no longer know
// the rows. The QPointers turn null if a view's reaction to the removal destroys a widget in the
// meantime.
bool ListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count < 1 || row < 0 || row + count > int(rows_.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    std::vector<QPointer<QWidget>> gone;
    for (int i = row; i < row + count; ++i)
        gone.push_back(rows_[size_t(i)].widget);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    for (const auto& w : gone)
        DeletePainted(w);
    return true;
}

// An index out of range is moved to the nearest end: with three rows, -1 inserts at 0 and 10
// appends at 3. The returned index is the one really used.
int ListModel::Insert(int index, Row row) {
    index = std::clamp(index, 0, int(rows_.size()));
    beginInsertRows(QModelIndex(), index, index);
    rows_.insert(rows_.begin() + index, std::move(row));
    endInsertRows();
    return index;
}

void ListModel::Clear() {
    if (rows_.empty())
        return;
    // One reset replaces a removal signal per row. As in removeRows, widgets are deleted after the
    // views have been told.
    beginResetModel();
    std::vector<QPointer<QWidget>> gone;
    for (const Row& r : rows_)
        gone.push_back(r.widget);
    rows_.clear();
    endResetModel();
    for (const auto& w : gone)
        DeletePainted(w);
}

// Sets either text or key and clears the other; with lookup on, the text argument is the key.
void ListModel::SetText(int index, const QString& text, bool lookup) {
    if (!At(index))
        return;
    Row& r = rows_[size_t(index)];
    r.text = lookup ? QString() : text;
    r.key = lookup ? text : QString();
    const QModelIndex i = this->index(index);
    emit dataChanged(i, i, {Qt::DisplayRole, kKeyRole});
}

void ListModel::SetBkImage(int index, const QString& image) {
    if (!At(index))
        return;
    rows_[size_t(index)].bkImage = image;
    const QModelIndex i = this->index(index);
    emit dataChanged(i, i, {kBkImageRole});
}

// Emits no signal, so the caller has to get the view repainted, as PlaceRowWidget does.
void ListModel::SetWidget(int index, QWidget* widget) {
    if (At(index))
        rows_[size_t(index)].widget = widget;
}

// Clearing the row's pointer before removeRows is what saves the painted widget from deletion. It
// is still a child of the view's hidden holder when returned, so it is destroyed with the view
// unless the caller gives it another parent.
QWidget* ListModel::Take(int index) {
    if (!At(index))
        return nullptr;
    QWidget* w = rows_[size_t(index)].widget;
    if (!IsPainted(w))
        w = nullptr;
    else
        rows_[size_t(index)].widget = nullptr; // kept: not deleted with the row
    removeRows(index, 1);
    return w;
}

void ListModel::RefreshTexts() {
    if (!rows_.empty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {Qt::DisplayRole});
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const QVariant fixed = index.data(Qt::SizeHintRole);
    if (fixed.isValid() && fixed.toSize().height() > 0)
        s.setHeight(fixed.toSize().height());
    return s;
}

// Takes one of three ways: a row with a widget gets the panel and its painted tree, a row without
// a usable image gets Qt's standard painting, and a row with an image is drawn in layers.
void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    if (const QVariant rw = index.data(kRowWidgetRole); rw.isValid()) {
        // A row with a widget: the panel (hover, selection), then, for a painted row, what its
        // widgets show; an index widget sits over the row and shows itself.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, view);
        QWidget* row = rw.value<QWidget*>();
        if (IsPainted(row)) {
            LayOut(row, option.rect.size());
            PaintTree(painter, row, option.rect.topLeft(), option.rect);
        }
        return;
    }
    const QVariant image = index.data(kBkImageRole);
    const detail::BkImage bk =
        image.isValid() ? detail::ResolveBkImage(image.toString()) : detail::BkImage{};
    if (bk.pixmap.isNull()) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // The panel, then the image, then the text: the text keeps left of an image placed to its
    // right (the lock of a locked record) and is elided there instead of running under it.
    const QRect dest = bk.dest.isValid() ? bk.dest.translated(option.rect.topLeft()) : option.rect;
    // The text is held back while the style draws the row, so that it can be drawn again over the
    // image.
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(dest, bk.pixmap);
    painter->restore();
    if (text.isEmpty())
        return;
    opt.text = text;
    // Only an image that starts in the right half shortens the text. In a row 200 wide at x = 0,
    // an image at 176 ends the text at 175, while one at 10 lies under the text.
    if (dest.left() > option.rect.left() + option.rect.width() / 2)
        opt.rect.setRight(dest.left() - 1);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
}

ListModel* ModelOf(const QWidget* w) {
    if (auto* v = qobject_cast<const QAbstractItemView*>(w))
        return qobject_cast<ListModel*>(v->model());
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return qobject_cast<ListModel*>(c->model());
    return nullptr;
}

QListView* ListViewOf(const QWidget* w) {
    auto* v = qobject_cast<QListView*>(const_cast<QWidget*>(w));
    return v && qobject_cast<ListModel*>(v->model()) ? v : nullptr;
}

namespace detail {

// Does nothing for a null widget or a view without a ListModel. The widget is recorded in the
// model in both cases, since the delegate leaves out the row's text when it finds one.
void PlaceRowWidget(QListView* view, int row, QWidget* widget) {
    auto* model = qobject_cast<ListModel*>(view->model());
    if (!model || !widget)
        return;
    model->SetWidget(row, widget);
    if (!Paintable(widget)) {
        view->setIndexWidget(model->index(row), widget);
        return;
    }
    widget->setParent(HolderOf(view));
    // Marks the row as painted and remembers its view, so that RowContentChanged can find the view
    // from any control inside the row.
    widget->setProperty(kPaintedView, QVariant::fromValue(static_cast<QObject*>(view)));
    widget->ensurePolished(); // the theme's fonts and colours, as a shown row would have them
    view->viewport()->update();
}

// Climbs from the control to the nearest painted row. For null or a control outside such a row,
// the loop ends without effect.
void RowContentChanged(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kPaintedView);
        if (v.isValid()) {
            if (auto* view = qobject_cast<QAbstractItemView*>(v.value<QObject*>())) {
                p->setProperty("pl_laidout", false); // texts may change the layout
                view->viewport()->update();
            }
            return;
        }
    }
}

void AttachListModel(QWidget* w) {
    if (ModelOf(w))
        return;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Only a combo on Qt's own default model: one given another model keeps it.
        if (!qobject_cast<QStandardItemModel*>(c->model()))
            return;
        auto* model = new ListModel(c);
        QAbstractItemModel* old = c->model();
        for (int i = 0; i < c->count(); ++i) {
            ListModel::Row row;
            row.text = c->itemText(i);
            // The other roles, such as icons and user data, are carried over; display and edit
            // text are already in row.text.
            const QMap<int, QVariant> roles = old->itemData(old->index(i, c->modelColumn()));
            for (auto it = roles.begin(); it != roles.end(); ++it)
                if (it.key() != Qt::DisplayRole && it.key() != Qt::EditRole)
                    row.other.insert(it.key(), it.value());
            model->Insert(i, std::move(row));
        }
        // The items have to be copied and the selection read before setModel, which deletes a
        // default model owned by the combo and changes the current index.
        const int current = c->currentIndex();
        c->setModel(model);
        c->setItemDelegate(new ListDelegate(c));
        if (auto* v = qobject_cast<QListView*>(c->view()))
            v->setUniformItemSizes(true);
        c->setCurrentIndex(current);
        return;
    }
    // A view with a model of its own (a combo's popup, a file dialog's list) is left alone.
    auto* v = qobject_cast<QListView*>(w);
    // QListWidget manages its own model and does not accept another.
    if (!v || v->model() || v->inherits("QListWidget"))
        return;
    v->setModel(new ListModel(v));
    v->setItemDelegate(new ListDelegate(v));
    // Lets the view lay out a long list without asking every row for its size.
    v->setUniformItemSizes(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setProperty("pllist", true);
}

} // namespace detail
} // namespace pl::ui
