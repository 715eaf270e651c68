/*
 * Turns Qt Designer skins into live widgets and reports what the user does with them as TNotify
 * messages. InitToolkit has to run first, because skins, images and the theme are found through
 * the directory it stores. LoadSkin takes a prebuilt widget tree or builds one, and WireControls
 * then attaches list models, groups options, swaps text keys for language texts and connects
 * signals. From there detail::Raise carries an event up the parent chain to the nearest sink. What
 * is remembered about a control (its keys, the wired mark, held focus) sits in dynamic properties
 * of the widget and goes away with it.
 */
#include "ui/toolkit.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QImageReader>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtUiTools/QUiLoader>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <map>

#include "ui/color_palette.h"
#include "ui/input_filter.h"
#include "ui/internal.h"
#include "ui/language.h"
#include "ui/list_model.h"
#include "ui/notify.h"

namespace pl::ui {
namespace {

// Empty until InitToolkit has run; part of the paths and cache keys below, so a later change of
// directory does not bring back images or skins cached for the former one.
QString g_resDir;
// Number of SuppressNotify objects alive. A plain int without locking, so it belongs to the GUI
// thread.
int g_suppress = 0;

// Holds an INotifySink address as a quintptr. A widget that carries it receives the notifications
// of its whole subtree, down to a descendant that has a sink of its own.
constexpr char kSinkProperty[] = "pl_sink";
constexpr char kKeyProperty[] = "pl_textkey";
constexpr char kTipKeyProperty[] = "pl_tipkey";
constexpr char kPlaceholderKeyProperty[] = "pl_placeholderkey";
// Presence counts here, not the value: the tests ask isValid(), and storing an empty QVariant
// removes a dynamic property.
constexpr char kWiredProperty[] = "pl_wired";
constexpr char kFocusHeldProperty[] = "pl_focusheld"; // lost the focus to a popup or another window

// Starts at w itself, so a control can be its own sink. virtualWnd may be null; otherwise it gets
// the nearest non-empty "virtualwnd" between w and the sink. A button inside a page marked "a",
// itself inside a container marked "b", reports "a".
INotifySink* SinkOf(QWidget* w, QString* virtualWnd) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        // Read before the sink test, so that a name set on the sink's own widget still counts.
        if (virtualWnd && virtualWnd->isEmpty()) {
            const QVariant v = p->property("virtualwnd");
            if (v.isValid())
                *virtualWnd = v.toString();
        }
        const QVariant s = p->property(kSinkProperty);
        // A valid property ends the walk even when it holds 0; Raise then finds no sink and the
        // subtree is mute.
        if (s.isValid())
            return reinterpret_cast<INotifySink*>(s.value<quintptr>());
    }
    return nullptr;
}

// Mouse enter/leave and focus changes of every wired control.
class EventNotifier : public QObject {
  public:
    // Returns false in every case, so the control still handles the event itself. The cast relies
    // on the filter being installed on widgets, which WireOne ensures.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::Enter:
            detail::Raise(w, notify::kMouseEnter);
            break;
        case QEvent::Leave:
            detail::Raise(w, notify::kMouseLeave);
            break;
        case QEvent::FocusIn:
            // Back from a popup or another window: the control never lost it as far as the
            // program is concerned.
            if (w->property(kFocusHeldProperty).isValid()) {
                w->setProperty(kFocusHeldProperty, QVariant());
                break;
            }
            detail::Raise(w, notify::kSetFocus);
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // When the window is being hidden, the loss of activation is a real loss of focus and
            // must reach the program as killfocus; with the window still shown it is just a switch
            // to another one.
            const bool windowShown = w->window() && w->window()->isVisible();
            if (reason == Qt::PopupFocusReason || (reason == Qt::ActiveWindowFocusReason && windowShown)) {
                // No killfocus now, and the FocusIn that brings the focus back stays silent too,
                // so the program sees neither half. ReleaseFocus can still end this state with a
                // killfocus.
                w->setProperty(kFocusHeldProperty, true);
                break;
            }
            w->setProperty(kFocusHeldProperty, QVariant());
            detail::Raise(w, notify::kKillFocus);
            break;
        }
        default:
            break;
        }
        return false;
    }
};

// One filter can serve every control because it keeps no state: what it must remember is stored on
// the widget.
EventNotifier& Notifier() {
    static EventNotifier* n = new EventNotifier; // lives as long as the process
    return *n;
}

// Draws a control's background image under its own painting.
class BkImagePainter : public QObject {
  public:
    // An event filter runs before the widget's paintEvent, which puts the image underneath.
    // Returning false lets the widget paint over it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        auto* w = static_cast<QWidget*>(o);
        const QVariant pix = w->property("pl_bkpixmap");
        if (!pix.isValid())
            return false;
        const QPixmap p = pix.value<QPixmap>();
        if (p.isNull())
            return false;
        // InstallBkImage stores a default, invalid rectangle when the image names no usable dest;
        // the image is then stretched over the whole widget.
        QRect dest = w->property("pl_bkdest").toRect();
        if (!dest.isValid())
            dest = w->rect();
        // Local on purpose: it must have ended before the widget opens its own painter, since a
        // device takes one active painter at a time.
        QPainter painter(w);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(dest, p);
        return false;
    }
};

BkImagePainter& ImagePainter() {
    static BkImagePainter* p = new BkImagePainter;
    return *p;
}

// QUiLoader calls createWidget for the widgets it meets in a skin, which makes this the place to
// swap in our own classes.
class SkinLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className == QLatin1String("ColorPalette") ||
            className == QLatin1String("pl::ui::ColorPalette")) {
            auto* w = new ColorPalette(parent);
            // The name has to be set by hand where the base class is bypassed; Raise drops
            // notifications of controls without a name.
            w->setObjectName(name);
            return w;
        }
        // Lists are model views with uniform rows; a skin may name them QListWidget as well.
        if (className == QLatin1String("QListWidget") || className == QLatin1String("QListView")) {
            // QListWidget does not allow its model to be replaced, so a plain QListView takes its
            // place. Code must therefore not cast such a control to QListWidget.
            auto* w = new QListView(parent);
            w->setObjectName(name);
            detail::AttachListModel(w);
            return w;
        }
        QWidget* w = QUiLoader::createWidget(className, parent, name);
        if (qobject_cast<QComboBox*>(w))
            detail::AttachListModel(w); // before the skin's items go in
        return w;
    }
};

// A loader that loads no designer plugins. The loader would otherwise load every plugin of the
// plugin folders' "designer" directories when it is made (one of them brings in the whole QML
// stack); skins use the standard widgets and our own, which createWidget makes.
SkinLoader* NewSkinLoader() {
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto* loader = new SkinLoader;
    // Restoring the same folders rescans nothing: plugin lookups skip folders they have seen.
    QCoreApplication::setLibraryPaths(paths);
    loader->clearPluginPaths();
    return loader;
}

// Skin texts are language keys: remember them and show the language's text. Tooltips and
// placeholder texts are keys whatever resourcetext says of the control's own text (a "+" button
// still has a tooltip to look up).
void ApplyKeys(QWidget* w) {
    // Must run once per widget: a second pass would take the translated text for a key.
    // WireControls ensures this by calling it ahead of WireOne, which sets the wired mark.
    if (detail::LookupOn(w)) {
        const QString key = detail::RawText(w);
        if (!key.isEmpty())
            detail::ShowKeyText(w, key);
    }
    if (!w->toolTip().isEmpty()) {
        // The key is saved before the next line overwrites the tooltip with its translation.
        w->setProperty(kTipKeyProperty, w->toolTip());
        w->setToolTip(GetText(w->toolTip()));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->placeholderText().isEmpty()) {
        edit->setProperty(kPlaceholderKeyProperty, edit->placeholderText());
        edit->setPlaceholderText(GetText(edit->placeholderText()));
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Combos are not among the controls LookupOn accepts, so the property is tested here with
        // the same rule: absent means on. Each item's original text becomes its key.
        const QVariant rt = w->property("resourcetext");
        if (!rt.isValid() || rt.toBool()) {
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemData(i, combo->itemText(i), kKeyRole);
        }
    }
}

// Connects by control type. The mark is set before anything is connected, so a repeated call
// cannot connect a signal twice and double its notifications. The control is also the context of
// its connections, so they end with it.
void WireOne(QWidget* w) {
    if (w->property(kWiredProperty).isValid())
        return;
    w->setProperty(kWiredProperty, true);
    w->installEventFilter(&Notifier());

    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // A check box raises two messages per click, kClick and then kCheckClick, both with wParam
        // 1 when it is now checked. Other buttons raise kClick alone.
        QObject::connect(b, &QAbstractButton::clicked, b, [b](bool checked) {
            detail::Raise(b, notify::kClick, checked ? 1 : 0);
            if (qobject_cast<QCheckBox*>(b))
                detail::Raise(b, notify::kCheckClick, checked ? 1 : 0);
        });
        if (!qobject_cast<QCheckBox*>(b)) {
            // toggled also fires for changes made by code. Just the button going on reports: when
            // an exclusive group moves from A to B, A is silent and B raises one kSelectChanged.
            QObject::connect(b, &QAbstractButton::toggled, b, [b](bool on) {
                if (on)
                    detail::Raise(b, notify::kSelectChanged, 1);
            });
        }
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        // Reports positions during a drag; kValueChanged waits for the release. The position
        // travels in both wParam and lParam.
        QObject::connect(s, &QSlider::sliderMoved, s,
                         [s](int v) { detail::Raise(s, notify::kMoveValueChanged, uintptr_t(v), v); });
        QObject::connect(s, &QSlider::sliderReleased, s, [s] {
            // Without tracking the value follows only after this signal: report the final
            // position now and swallow the value change that comes next.
            const int v = s->sliderPosition();
            // With tracking off, a drag from 10 to 40 arrives here with sliderPosition() 40 and
            // value() 10: 40 is marked and reported, and the valueChanged(40) that follows is
            // dropped. With tracking on both are 40 already, so nothing is marked.
            s->setProperty("pl_released", v != s->value() ? QVariant(v) : QVariant());
            detail::Raise(s, notify::kValueChanged, uintptr_t(v), v);
        });
        // Keyboard, wheel and page steps change the value without a drag.
        QObject::connect(s, &QSlider::valueChanged, s, [s](int v) {
            // A tracking slider changes its value all through a drag; those steps have gone out as
            // kMoveValueChanged.
            if (s->isSliderDown())
                return;
            const QVariant released = s->property("pl_released");
            if (released.isValid()) {
                // The mark is good for one change. If a different value arrives, it is reported as
                // usual.
                s->setProperty("pl_released", QVariant());
                if (released.toInt() == v)
                    return;
            }
            detail::Raise(s, notify::kValueChanged, uintptr_t(v), v);
        });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Shared state of the lambda, needed because the signal gives just the new index. Going
        // from item 2 to item 5 raises kItemSelect with wParam 5 and lParam 2. Clearing the
        // selection raises nothing but is remembered, so the next choice has lParam -1. The index
        // is followed even while notifications are suppressed.
        auto prev = std::make_shared<int>(c->currentIndex());
        QObject::connect(c, &QComboBox::currentIndexChanged, c, [c, prev](int i) {
            const int old = *prev;
            *prev = i;
            if (i >= 0)
                detail::Raise(c, notify::kItemSelect, uintptr_t(i), old);
        });
    } else if (QListView* l = ListViewOf(w)) {
        auto prev = std::make_shared<int>(l->currentIndex().row());
        // Setting a model gives a view a new selection model, and this connection would stay with
        // the former one. The list model therefore has to be attached before wiring, as
        // WireControls does.
        QObject::connect(l->selectionModel(), &QItemSelectionModel::currentRowChanged, l,
                         [l, prev](const QModelIndex& current) {
                             const int row = current.row();
                             const int old = *prev;
                             *prev = row;
                             if (row >= 0)
                                 detail::Raise(l, notify::kItemSelect, uintptr_t(row), old);
                         });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // textEdited fires for the user's typing and not for setText(), so texts set by the
        // program raise no kTextChanged.
        QObject::connect(e, &QLineEdit::textEdited, e, [e] { detail::Raise(e, notify::kTextChanged); });
        QObject::connect(e, &QLineEdit::returnPressed, e, [e] { detail::Raise(e, notify::kReturn); });
    } else if (auto* p = qobject_cast<ColorPalette*>(w)) {
        QObject::connect(p, &ColorPalette::colorChanged, p,
                         [p](uint32_t c) { detail::Raise(p, notify::kColorChanged, c, intptr_t(c)); });
        QObject::connect(p, &ColorPalette::colorChangedButtonUp, p, [p](uint32_t c) {
            detail::Raise(p, notify::kColorChangedButtonUp, c, intptr_t(c));
        });
    }
}

} // namespace

namespace detail {

// Scopes may nest: with two alive the count is 2, and when the inner one ends it is 1, so Raise
// stays silent until the outer one ends too.
SuppressNotify::SuppressNotify() {
    ++g_suppress;
}
SuppressNotify::~SuppressNotify() {
    --g_suppress;
}

// Drops the notification when suppressed, when w is null or nameless, or when no ancestor has a
// sink. The sink is looked up at each call, so a control moved to another parent reports to the
// sink found there.
void Raise(QWidget* w, const char* type, uintptr_t wparam, intptr_t lparam) {
    if (g_suppress > 0 || !w || w->objectName().isEmpty())
        return;
    TNotify msg;
    INotifySink* sink = SinkOf(w, &msg.virtualWnd);
    if (!sink)
        return;
    msg.type = QString::fromLatin1(type);
    msg.sender = w->objectName();
    msg.control = w;
    msg.wParam = wparam;
    msg.lParam = lparam;
    sink->DeliverNotify(msg);
}

bool TakesLookup(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QGroupBox*>(w);
}

// An absent "resourcetext" means on; a false one turns lookup off. Controls of other types, such
// as line edits, are off whatever the property says.
bool LookupOn(const QWidget* w) {
    if (!TakesLookup(w))
        return false;
    const QVariant v = w->property("resourcetext");
    return !v.isValid() || v.toBool();
}

// Does not touch a stored key: a control that has one shows the key's text again after the next
// RefreshAllTexts, as long as its lookup is on.
void RawSetText(QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A combo that is not editable cannot show free text; the placeholder appears while no
        // item is current.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setPlaceholderText(text);
    } else
        w->setWindowTitle(text);
}

QString RawText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    // Not the mirror of RawSetText for a fixed combo: with no current item this is empty, whatever
    // placeholder was set.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return w->windowTitle();
}

// Keeps the key beside the shown text, so that RefreshAllTexts can look it up again after a change
// of language.
void ShowKeyText(QWidget* w, const QString& key) {
    w->setProperty(kKeyProperty, key);
    RawSetText(w, GetText(key));
}

// Makes the window's focus control report killfocus once. A control whose focus is merely held has
// had its Qt focus-out already and will get no other, so the notification is raised by hand; one
// that really has the focus goes through the event filter.
void ReleaseFocus(QWidget* window) {
    if (!window)
        return;
    QWidget* f = window->focusWidget();
    if (!f)
        return;
    if (f->property(kFocusHeldProperty).isValid()) {
        f->setProperty(kFocusHeldProperty, QVariant());
        Raise(f, notify::kKillFocus);
    } else if (f->hasFocus()) {
        f->clearFocus(); // a focus-out of reason "other": killfocus
    }
}

void RefreshAllTexts() {
    // Covers the whole application, hidden widgets included, so a window that is shown later is up
    // to date as well.
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        const QVariant key = w->property(kKeyProperty);
        // Lookup is tested again because "resourcetext" may have changed since the key was stored.
        // Tooltips and placeholders below do not depend on it.
        if (key.isValid() && LookupOn(w))
            RawSetText(w, GetText(key.toString()));
        const QVariant tip = w->property(kTipKeyProperty);
        if (tip.isValid())
            w->setToolTip(GetText(tip.toString()));
        if (ListModel* model = ModelOf(w))
            model->RefreshTexts();
        const QVariant placeholder = w->property(kPlaceholderKeyProperty);
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && placeholder.isValid())
            edit->setPlaceholderText(GetText(placeholder.toString()));
    }
}

// For "res='a.png' dest='5,5,25,15'" this gives a.png and QRect(5, 5, 20, 10): right and bottom
// are edges, not sizes. A plain file name leaves dest invalid.
BkImage ResolveBkImage(const QString& image) {
    static std::map<QString, BkImage> cache;
    // The directory is part of the key, since the same image text means another file after
    // InitToolkit has set another directory.
    const QString cacheKey = g_resDir + QLatin1Char('\n') + image;
    auto it = cache.find(cacheKey);
    if (it != cache.end())
        return it->second;
    // res='file' dest='l,t,r,b'  or a plain file name.
    QString file = image.trimmed();
    QRect dest;
    auto attr = [&image](const QString& name) -> QString {
        const int at = image.indexOf(name + QLatin1String("='"));
        // A missing name and a missing closing quote both give an empty string. For res the value
        // starts 5 characters after the match: 3 for the name, 2 for the equals sign and quote.
        if (at < 0)
            return {};
        const int from = at + name.size() + 2;
        const int to = image.indexOf(QLatin1Char('\''), from);
        return to < 0 ? QString() : image.mid(from, to - from);
    };
    if (image.contains(QLatin1String("res='"))) {
        file = attr(QStringLiteral("res"));
        const QStringList d = attr(QStringLiteral("dest")).split(QLatin1Char(','));
        // Anything but four parts, or a rectangle without width or height, leaves dest invalid.
        // Parts that are not numbers count as 0.
        if (d.size() == 4) {
            const int l = d[0].trimmed().toInt(), t = d[1].trimmed().toInt();
            const int r = d[2].trimmed().toInt(), b = d[3].trimmed().toInt();
            if (r > l && b > t)
                dest = QRect(l, t, r - l, b - t);
        }
    }
    BkImage bk;
    bk.dest = dest;
    if (!file.isEmpty() && !QDir::isAbsolutePath(file))
        LoadPixmap(ResourcePath(file), bk.pixmap);
    // Only found images are kept: a file that appears later (a test writes it) is read then.
    if (!bk.pixmap.isNull())
        cache.emplace(cacheKey, bk);
    return bk;
}

void InstallBkImage(QWidget* w, const QString& image) {
    w->setProperty("pl_bkimage", image);
    if (image.isEmpty()) {
        // The event filter stays installed; without a valid pixmap it paints nothing.
        w->setProperty("pl_bkpixmap", QVariant());
        w->setProperty("pl_bkdest", QVariant());
        w->update();
        return;
    }
    const BkImage bk = ResolveBkImage(image);
    const QPixmap& pix = bk.pixmap;
    const QRect dest = bk.dest;
    // A null pixmap is stored as an empty property, which also takes away the image shown before.
    w->setProperty("pl_bkpixmap", pix.isNull() ? QVariant() : QVariant::fromValue(pix));
    w->setProperty("pl_bkdest", dest);
    // Done once per widget. Later images just replace the properties, which the filter reads at
    // each paint.
    if (!w->property("pl_bkfilter").isValid()) {
        w->setProperty("pl_bkfilter", true);
        // The filter must run before the widget's own painting: install it last.
        w->installEventFilter(&ImagePainter());
    }
    w->update();
}

} // namespace detail

bool InitToolkit(const ToolkitOptions& options) {
    RegisterInputFilter();
    // Set ahead of the theme, because ResourcePath builds on it.
    g_resDir = QDir::cleanPath(options.resDir);
    const bool exists = QFileInfo(g_resDir).isDir();
    // Without an application object the theme is skipped. That, or a missing theme file, does not
    // change the result, which tells just whether the directory exists.
    if (exists && options.applyTheme && qApp) {
        QFile f(ResourcePath(QStringLiteral("theme.qss")));
        if (f.open(QIODevice::ReadOnly)) {
            QString sheet = QString::fromUtf8(f.readAll());
            // Lets the sheet refer to files in the resource directory: with /x/res, "@RES@/a.png"
            // becomes "/x/res/a.png".
            sheet.replace(QLatin1String("@RES@"), g_resDir);
            qApp->setStyleSheet(sheet);
        }
    }
    return exists;
}

bool LoadImageFile(const QString& path, QImage& out) {
    static const char* const kBuiltIn[] = {"png", "bmp", "ppm", "pgm", "pbm", "xpm", "xbm"};
    // Lower case, so A.PNG matches "png". A suffix outside the list, such as jpg, goes straight to
    // the general load at the end.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    for (const char* format : kBuiltIn) {
        if (suffix != format)
            continue;
        QImageReader reader(path, format);
        // Without this the reader may try other formats too. A JPEG named a.png fails here, leaves
        // the loop and is recognised by its content in out.load().
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) {
            out = std::move(image);
            return true;
        }
        break;
    }
    // If this fails as well, out becomes a null image.
    return out.load(path);
}

// When the image cannot be read, out keeps what it held. The image step may run on another thread,
// but a QPixmap belongs to the GUI thread.
bool LoadPixmap(const QString& path, QPixmap& out) {
    QImage image;
    if (!LoadImageFile(path, image))
        return false;
    out = QPixmap::fromImage(std::move(image));
    return !out.isNull();
}

QString ResourceDir() {
    return g_resDir;
}

QString ResourcePath(const QString& relative) {
    return g_resDir + QLatin1Char('/') + relative;
}

namespace {

// Skins built ahead by PrebuildSkin, by path, not yet taken by LoadSkin (a copy whose parent
// went meanwhile is gone with it).
std::map<QString, QPointer<QWidget>>& Prebuilt() {
    static std::map<QString, QPointer<QWidget>> pool;
    return pool;
}

// Skin names are plain relative names inside res/; anything climbing out is refused.
bool CleanSkinName(const QString& file, QString& clean, QString* error) {
    // Cleaned before the test, so that steps inside the name are resolved: "a/../b.xml" becomes
    // "b.xml" and shares its cache entry, while "a/../../b.xml" becomes "../b.xml" and is refused.
    // A name that merely begins with two dots is refused too.
    clean = QDir::cleanPath(file);
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean.startsWith(QLatin1String(".."))) {
        if (error)
            *error = QStringLiteral("not a skin name: %1").arg(file);
        return false;
    }
    return true;
}

// The skin's widgets as the designer loader makes them, not yet wired.
QWidget* BuildSkin(const QString& clean, QWidget* parent, QString* error) {
    // One loader for the process and the file's bytes kept after the first read: list rows load
    // the same small skin many times.
    static SkinLoader* loader = NewSkinLoader();
    static std::map<QString, QByteArray> cache;
    const QString path = ResourcePath(clean);
    auto it = cache.find(path);
    // Once a skin has loaded, edits to its file are not seen until the program restarts.
    if (it == cache.end()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
            return nullptr;
        }
        it = cache.emplace(path, f.readAll()).first;
    }
    // Reads the cached bytes in place. The pointer holds while the map grows, because std::map
    // does not move its elements.
    QBuffer buffer(&it->second);
    buffer.open(QIODevice::ReadOnly);
    // Relative file names inside a skin are resolved against this directory. Set for each load
    // because the loader outlives a change of g_resDir.
    loader->setWorkingDirectory(QDir(g_resDir));
    QWidget* root = loader->load(&buffer, parent);
    if (!root) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, loader->errorString());
        // Bytes that do not parse are forgotten, so the next attempt reads the file again.
        cache.erase(path);
        return nullptr;
    }
    return root;
}

} // namespace

QWidget* PrebuildSkin(const QString& file, QWidget* parent) {
    QString clean;
    if (!CleanSkinName(file, clean, nullptr))
        return nullptr;
    // Creates the entry even if the build then fails. LoadSkin copes with that: it finds a null
    // pointer, removes the entry and builds the skin itself, this time with an error text.
    QPointer<QWidget>& slot = Prebuilt()[ResourcePath(clean)];
    // A copy still waiting is returned as it is, and parent is ignored. It is not wired yet, so it
    // shows raw keys and raises nothing.
    if (!slot)
        slot = BuildSkin(clean, parent, nullptr);
    return slot;
}

QWidget* LoadSkin(const QString& file, QWidget* parent, QString* error) {
    QString clean;
    if (!CleanSkinName(file, clean, error))
        return nullptr;
    QWidget* root = nullptr;
    auto& pool = Prebuilt();
    if (auto it = pool.find(ResourcePath(clean)); it != pool.end()) {
        // Null when the copy was destroyed along with its parent; a new one is built below.
        root = it->second;
        // A copy is handed out once. Two LoadSkin calls after one prebuild give two separate
        // trees, the second built from the cached bytes.
        pool.erase(it);
        // Built where it goes, it stays there (moving made widgets costs a style pass each).
        if (root && root->parentWidget() != parent)
            root->setParent(parent);
    }
    if (!root)
        root = BuildSkin(clean, parent, error);
    if (!root)
        return nullptr;
    // Texts are looked up here, also for a prebuilt copy, so the language should be loaded by now.
    WireControls(root);
    return root;
}

// Options with the same "group" property are exclusive among themselves, wherever they sit in
// the skin (Qt alone groups radio buttons by parent widget).
void GroupOptions(QWidget* root) {
    const auto buttons = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        const QString name = b->property("group").toString();
        // Buttons already in a group keep it, so running this again on a larger tree adds just the
        // new ones.
        if (name.isEmpty() || b->group())
            continue;
        const QString groupName = QStringLiteral("pl_group_") + name;
        // The group belongs to root, so two skins that use the same group name do not switch off
        // each other's options.
        auto* group = root->findChild<QButtonGroup*>(groupName, Qt::FindDirectChildrenOnly);
        if (!group) {
            group = new QButtonGroup(root);
            group->setObjectName(groupName);
            group->setExclusive(true);
        }
        // Lets plain push buttons act as options. Qt's own exclusivity by parent is turned off, or
        // two groups under one parent would uncheck each other.
        b->setCheckable(true);
        b->setAutoExclusive(false);
        group->addButton(b);
    }
}

// May be called again after widgets were added: the wired mark makes it skip those already done.
// Models come first because WireOne connects to the list's selection model.
void WireControls(QWidget* root) {
    if (!root)
        return;
    // Combos and lists built in code get the toolkit's model too.
    detail::AttachListModel(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QListView*>(w))
            detail::AttachListModel(w);
    GroupOptions(root);
    // findChildren does not include root itself, so it is handled apart.
    if (!root->property(kWiredProperty).isValid()) {
        ApplyKeys(root);
        WireOne(root);
    }
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Names starting with "qt_" belong to parts Qt creates inside its own widgets; these are
        // not controls of the skin.
        if (w->objectName().startsWith(QLatin1String("qt_")) || w->property(kWiredProperty).isValid())
            continue;
        ApplyKeys(w);
        WireOne(w);
    }
}

} // namespace pl::ui
