#pragma once
// The model behind the toolkit's lists and combos, and the delegate that draws its rows.
//
// A list in a skin (class QListView, or QListWidget, which the loader reads as the same list) is
// a QListView with uniform row heights on a ListModel; a combo (QComboBox) keeps Qt's widget but
// gets a ListModel too. A plain text row is one entry of the model (text or language key, height,
// background image) that ListDelegate paints: no widget per row, so a list of a thousand rows
// costs what its visible rows cost. Pages reach all of this through Control (control.h).
//
// Rows built from a row skin (Control::AddRow) keep their widget tree as the control facade
// (Control::Find inside a row, labels' texts, images and colours), but when the tree holds only
// containers and plain-text labels it is never shown: it stays hidden, laid out at the row's
// size, and ListDelegate paints its backgrounds, images and texts into the row. A change made
// through Control repaints the list. Rows with other controls (buttons, edits) are real widgets
// over their model rows (QAbstractItemView::setIndexWidget).
#include <QtCore/QAbstractListModel>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>
#include <vector>

class QListView;

namespace pl::ui {

// Data roles of ListModel besides Qt::DisplayRole / EditRole (the shown text) and
// Qt::SizeHintRole (QSize(0, height) for a fixed height).
enum ListRole : int {
    kKeyRole = Qt::UserRole + 101, // the language key of a row with lookup on (invalid otherwise)
    kBkImageRole,                  // "res='skins/lock.png' dest='l,t,r,b'" drawn into the row
    kRowWidgetRole,                // the row's own widget (QWidget*), for rows from a row skin
};

class ListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    struct Row {
        QString text;   // shown as it stands when key is empty
        QString key;    // language key: the row shows its language text
        int height = -1;
        QString bkImage;
        QPointer<QWidget> widget; // rows from a row skin
        QMap<int, QVariant> other; // any other role set through Qt's API (icons, user data)
    };

    explicit ListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The toolkit's own operations (Control calls these).
    int Insert(int index, Row row); // returns the row's index
    void Clear();
    const Row* At(int index) const;
    void SetText(int index, const QString& text, bool lookup);
    void SetBkImage(int index, const QString& image);
    void SetWidget(int index, QWidget* widget);
    // Removes the row and hands its painted widget to the caller (nullptr for other rows, whose
    // widget goes with the row).
    QWidget* Take(int index);
    // The language changed: rows with keys show their new texts.
    void RefreshTexts();

  private:
    std::vector<Row> rows_;
};

// Draws a row of a ListModel: the view's item panel (hover, selection) from the style, the
// row's background image, then its text. Row heights come from Qt::SizeHintRole.
class ListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The model of a list or combo made by the toolkit (nullptr for any other widget).
ListModel* ModelOf(const QWidget* w);
// The list view of a toolkit list (nullptr for combos and other widgets).
QListView* ListViewOf(const QWidget* w);

namespace detail {
// Places a row's widget on the list: painted by the delegate when it can be (see above), else
// as the row's index widget.
void PlaceRowWidget(QListView* view, int row, QWidget* widget);
// A control inside a painted row changed: its list repaints.
void RowContentChanged(QWidget* w);
// Gives a list view or combo its ListModel and ListDelegate (a combo keeps its items). Lists
// get uniform row heights. Nothing happens when the widget has one already.
void AttachListModel(QWidget* w);
} // namespace detail

} // namespace pl::ui
