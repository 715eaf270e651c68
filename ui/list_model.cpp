#include "ui/list_model.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <algorithm>

#include "ui/internal.h"
#include "ui/language.h"

namespace pl::ui {

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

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
        return r->key.isEmpty() ? r->text : pl::ui::GetText(r->key);
    case Qt::SizeHintRole:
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

bool ListModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || count < 1 || row < 0 || row + count > int(rows_.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    return true;
}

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
    beginResetModel();
    rows_.clear();
    endResetModel();
}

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

void ListModel::SetWidget(int index, QWidget* widget) {
    if (At(index))
        rows_[size_t(index)].widget = widget;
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

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    if (index.data(kRowWidgetRole).isValid()) {
        // A row from a row skin: its widget sits over the row and shows everything; only the
        // panel (hover, selection) is painted here. A delegate that paints row skins itself
        // replaces this branch.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, view);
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
            const QMap<int, QVariant> roles = old->itemData(old->index(i, c->modelColumn()));
            for (auto it = roles.begin(); it != roles.end(); ++it)
                if (it.key() != Qt::DisplayRole && it.key() != Qt::EditRole)
                    row.other.insert(it.key(), it.value());
            model->Insert(i, std::move(row));
        }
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
    if (!v || v->model() || v->inherits("QListWidget"))
        return;
    v->setModel(new ListModel(v));
    v->setItemDelegate(new ListDelegate(v));
    v->setUniformItemSizes(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setProperty("pllist", true);
}

} // namespace detail
} // namespace pl::ui
