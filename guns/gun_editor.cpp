#include "guns/gun_editor.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "guns/gun_pattern_view.h"
#include "guns/gun_record.h"
#include "macros/library_impl.h"
#include "storage/names.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace pl {
namespace {

constexpr BulletField kFields[] = {BulletField::X, BulletField::Y, BulletField::Delay};
constexpr int kRowSpacing = 2;
constexpr int kBoxMargin = 6;
constexpr int kRowsPerTurn = 3;

int FieldSlot(BulletField f) {
    return static_cast<int>(f);
}

QString Str(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

std::u16string_view View(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// Edits take their text as it is; setting the same text again would only cost time.
void SetEditText(ui::Control c, const QString& text) {
    if (auto* e = c.as<QLineEdit>()) {
        if (e->text() != text)
            e->setText(text);
        return;
    }
    c.SetText(text);
}

// A container of the page skin gets the editor's layout (it is empty in the skin).
void SetBoxLayout(QWidget* box, QLayout* lay) {
    delete box->layout();
    box->setLayout(lay);
}

void Repolish(QWidget* w) {
    if (!w)
        return;
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

CGunEditor::CGunEditor(RecordStore& store, const PlWindowHandle* window, Hooks hooks)
    : store_(store), window_(window), hooks_(std::move(hooks)) {}

CGunEditor::~CGunEditor() {
    if (content_ && !content_->parent())
        delete content_.data(); // the rows never joined a page
}

// The list the rows go into, placed into the page's rows area by PrepareRowArea. Rows are built
// into it in place: moving built rows to another parent would polish them all over again.
void CGunEditor::EnsureContent() {
    if (content_)
        return;
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("gun_bullet_rows_content"));
    rowsLayout_ = new QVBoxLayout(content_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(kRowSpacing);
    rowsLayout_->addStretch(1);
}

void CGunEditor::Init(ui::PaintManager* pm) {
    pm_ = pm;
    auto find = [pm](const char* name) {
        return pm ? pm->FindControl(QString::fromLatin1(name)) : ui::Control();
    };
    nameEdit_ = find("edit_gun_name");
    countCombo_ = find("zidan_combo");
    rowsBox_ = find(kRowsContainer);
    patternBox_ = find(kPatternContainer);
    nameEdit_.SetMaxChar(49); // what a record name holds
    if (countCombo_.GetCount() != kMaxGunBullets) {
        countCombo_.RemoveAll();
        for (int i = 1; i <= kMaxGunBullets; ++i)
            countCombo_.AddItem(QString::number(i));
    }
    if (auto* combo = countCombo_.as<QComboBox>())
        combo->setMaxVisibleItems(12);
    lockedText_ = ui::GetText(u"gun_locked_text");
    PrepareRowArea();
    ShowAll();
}

void CGunEditor::PrepareRowArea() {
    if (QWidget* box = patternBox_.widget()) {
        auto* lay = new QVBoxLayout;
        lay->setContentsMargins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
        lay->setSpacing(2);
        auto* title = new QLabel(box);
        title->setObjectName(QStringLiteral("gun_pattern_label"));
        title->setProperty("role", QStringLiteral("muted"));
        ui::Control(title).SetText(QStringLiteral("gun_pattern_text"));
        lay->addWidget(title);
        pattern_ = new GunPatternView(box);
        pattern_->setObjectName(QStringLiteral("gun_pattern_view"));
        lay->addWidget(pattern_, 1);
        SetBoxLayout(box, lay);
    }
    QWidget* box = rowsBox_.widget();
    if (!box)
        return;
    auto* lay = new QVBoxLayout;
    lay->setContentsMargins(kBoxMargin, kBoxMargin, 2, kBoxMargin);
    lay->setSpacing(2);
    if (QWidget* header = ui::LoadSkin(QStringLiteral("gunbulletheader.xml"), box)) {
        header->setFixedSize(header->size());
        lay->addWidget(header);
    }
    auto* area = new QScrollArea(box);
    area->setObjectName(QStringLiteral("gun_bullet_rows"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    lay->addWidget(area, 1);
    SetBoxLayout(box, lay);
    EnsureContent();
    area->setWidget(content_); // the area owns the rows from now on
}

void CGunEditor::BuildRowsInBackground() {
    if (!backgroundStarted_) {
        backgroundStarted_ = true;
        ScheduleRows(0);
    }
}

void CGunEditor::ScheduleRows(int delayMs) {
    QTimer::singleShot(delayMs, this, [this] {
        // A few rows per turn of the event loop, so nothing the user does waits for more than
        // a few milliseconds; a page shown before the end builds the rest at once.
        BuildRows(kRowsPerTurn);
        if (!RowsBuilt())
            ScheduleRows(0);
    });
}

void CGunEditor::EnsureRows() {
    while (!RowsBuilt())
        BuildRow(builtRows_ + 1);
}

void CGunEditor::BuildRow(int n) {
    builtRows_ = n;
    EnsureContent();
    QWidget* row = ui::LoadSkin(QStringLiteral("gunbullet.xml"), content_);
    if (!row)
        return;
    // The row skin's names get the bullet's number: "edit_zidan_x" becomes "edit_zidan_x_7".
    row->setObjectName(Str(BulletRowControlName(n)));
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setFixedSize(row->size());
    if (auto* no = row->findChild<QWidget*>(QStringLiteral("gun_bullet_no"))) {
        ui::Control(no).SetText(QString::number(n));
        no->setObjectName(QStringLiteral("gun_bullet_no_%1").arg(n));
    }
    RowControls& rc = rows_[n - 1];
    rc.row = ui::Control(row);
    for (BulletField f : kFields) {
        const int s = FieldSlot(f);
        const auto rename = [&](const std::u16string& numbered) {
            QString plain = Str(numbered);
            plain.chop(QString::number(n).size() + 1);
            QWidget* w = row->findChild<QWidget*>(plain);
            if (w)
                w->setObjectName(Str(numbered));
            return ui::Control(w);
        };
        rc.edit[s] = rename(BulletEditControlName(f, n));
        if (QWidget* e = rc.edit[s].widget())
            e->installEventFilter(this); // the arrow keys step the value
        // x: "up" subtracts 1; y and delay: "down" subtracts 1.
        const bool minusIsUp = f == BulletField::X;
        rc.minus[s] = rename(StepButtonControlName(f, minusIsUp, n));
        rc.plus[s] = rename(StepButtonControlName(f, !minusIsUp, n));
        ShowValue(n, f);
    }
    rowsLayout_->insertWidget(n - 1, row);
    rowShown_[n - 1] = n <= state_.BulletCount();
    row->setVisible(rowShown_[n - 1]);
    // Polishing with the style sheet and the first painting are most of a row's cost: done now,
    // off screen, not when the row is first shown.
    row->ensurePolished();
    QPixmap warm(row->size());
    row->render(&warm);
}

ui::Control CGunEditor::Row(int n) const {
    return n >= 1 && n <= kMaxGunBullets ? rows_[n - 1].row : ui::Control();
}

ui::Control CGunEditor::Edit(int n, BulletField f) const {
    return n >= 1 && n <= kMaxGunBullets ? rows_[n - 1].edit[FieldSlot(f)] : ui::Control();
}

ui::Control CGunEditor::StepButton(int n, BulletField f, bool up) const {
    if (n < 1 || n > kMaxGunBullets)
        return {};
    const RowControls& rc = rows_[n - 1];
    const bool minusIsUp = f == BulletField::X;
    return up == minusIsUp ? rc.minus[FieldSlot(f)] : rc.plus[FieldSlot(f)];
}

QString CGunEditor::ControlText(const ui::Control& c) const {
    return c.GetText();
}

// ---- the editor operations ------------------------------------------------------------------

void CGunEditor::ClearEditor() {
    SelectBullet(0);
    state_.Clear();
    index_ = -1;
    ShowAll();
}

void CGunEditor::LoadGun(int index) {
    if (index < 0) {
        ClearEditor();
        return;
    }
    EnsureRows();
    GunData* record = RecordByIndex(index, store_.gunList);
    if (record && record->isFolder != 0)
        record = nullptr; // a folder marker is no gun to edit
    SelectBullet(0);      // no bullet of the new gun is marked
    state_.Load(record);
    index_ = record ? index : -1;
    ShowAll();
}

void CGunEditor::ShowRows() {
    const int count = state_.BulletCount();
    for (int n = 1; n <= kMaxGunBullets; ++n) {
        const bool shown = n <= count;
        if (rowShown_[n - 1] != shown && rows_[n - 1].row) {
            rows_[n - 1].row.SetVisible(shown);
            rowShown_[n - 1] = shown;
        }
    }
}

void CGunEditor::WriteBack() {
    if (!state_.WriteBack())
        return;
    if (hooks_.saveGuns)
        hooks_.saveGuns();
    else
        store_.SaveGuns();
    // The copies in button slots follow, in profile.bin too: a slot must not keep playing the old
    // pattern after the next start.
    const bool held = library_detail::AnySlotHolds<GunData>(store_.profileList, index_);
    const bool current =
        UpdateGunButtons(store_.profileList, store_.gunList, index_, store_.appState.currentIndex, false);
    if (held)
        store_.SaveProfiles();
    if (current) {
        if (hooks_.buttonsChanged)
            hooks_.buttonsChanged();
        else
            PlPostMessage(window_, ui::kMsgRefreshButtons, 0, 0);
    }
}

void CGunEditor::ShowValue(int row, BulletField f) {
    SetEditText(Edit(row, f), QString::number(state_.Value(row, f)));
}

void CGunEditor::ShowAll() {
    ShowRows();
    for (int n = 1; n <= kMaxGunBullets; ++n)
        for (BulletField f : kFields)
            ShowValue(n, f);
    const int count = state_.BulletCount();
    if (count > 0) {
        countCombo_.SelectItem(count - 1, false, false);
    } else {
        countCombo_.SelectItem(-1, false, false);
        countCombo_.SetText(QString());
    }
    const GunData* record = state_.Record();
    if (hooks_.showsName)
        SetEditText(nameEdit_, record && !state_.IsLocked() ? Str(ReadName(record->name)) : QString());
    ShowLockedLook();
    SelectBullet(selectedBullet_);
    UpdatePattern();
}

// A locked gun or no gun: nothing to type into, and the picture says why it is empty.
void CGunEditor::ShowLockedLook() {
    const bool editable = state_.Editable();
    countCombo_.SetEnabled(editable);
    nameEdit_.SetEnabled(editable);
    if (pattern_)
        pattern_->SetPlaceholder(state_.IsLocked() ? lockedText_ : QString());
}

void CGunEditor::UpdatePattern() {
    if (pattern_)
        pattern_->SetPattern(state_.Pattern(), selectedBullet_);
}

void CGunEditor::SelectBullet(int row) {
    if (row < 0 || row > state_.BulletCount())
        row = 0;
    const int old = selectedBullet_;
    selectedBullet_ = row;
    for (int n : {old, row}) {
        if (n < 1 || !rows_[n - 1].row)
            continue;
        QWidget* w = rows_[n - 1].row.widget();
        const bool current = n == row;
        if (w->property("current").toBool() == current)
            continue;
        w->setProperty("current", current);
        Repolish(w);
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<QLabel*>(child))
                Repolish(child);
    }
}

// ---- notifications ---------------------------------------------------------------------------

bool CGunEditor::OnClick(ui::TNotify& msg) {
    const auto step = ParseStepButtonName(View(msg.sender));
    if (!step)
        return false;
    Step(*step);
    return true;
}

void CGunEditor::Step(const StepButtonName& step) {
    // A locked gun or none: its rows are hidden and nothing it receives changes anything.
    if (!state_.Editable())
        return;
    const ui::Control edit = Edit(step.row, step.field);
    const int before = state_.Value(step.row, step.field);
    const QString text = edit ? ControlText(edit) : QString::number(before);
    const int value = SteppedValue(step.field, View(text), step.delta);
    state_.SetValue(step.row, step.field, value);
    ShowValue(step.row, step.field);
    SelectBullet(step.row);
    if (value != before)
        WriteBack();
    UpdatePattern();
}

// Up and Down in a bullet's field do what its upper and lower step buttons do.
bool CGunEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (const auto edit = ParseBulletEditName(View(watched->objectName()))) {
                Step({edit->field, edit->row, key == Qt::Key_Up ? +1 : -1});
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CGunEditor::OnItemSelect(ui::TNotify& msg) {
    if (!countCombo_ || msg.sender != countCombo_.Name())
        return false;
    const int index = static_cast<int>(msg.wParam);
    if (!state_.SetBulletCount(index + 1)) {
        ShowAll(); // a locked gun or none keeps its empty combo
        return true;
    }
    ShowRows();
    WriteBack();
    SelectBullet(selectedBullet_);
    UpdatePattern();
    return true;
}

bool CGunEditor::OnKillFocus(ui::TNotify& msg) {
    const auto edit = ParseBulletEditName(View(msg.sender));
    if (!edit)
        return false;
    CommitField(edit->row, edit->field);
    return true;
}

void CGunEditor::CommitField(int row, BulletField f) {
    const ui::Control edit = Edit(row, f);
    const int before = state_.Value(row, f);
    if (state_.Editable() && edit) {
        state_.SetValue(row, f, BulletTextValue(View(ControlText(edit))));
        if (state_.Value(row, f) != before)
            WriteBack();
    }
    // The field shows what is stored: the limit for a value beyond it, the working copy of a
    // gun that may not be changed.
    ShowValue(row, f);
    UpdatePattern();
}

bool CGunEditor::OnTextChanged(ui::TNotify& msg) {
    const auto edit = ParseBulletEditName(View(msg.sender));
    if (!edit)
        return false;
    LimitText(edit->row, edit->field);
    return true;
}

void CGunEditor::LimitText(int row, BulletField f) {
    if (f == BulletField::Delay)
        return;
    const ui::Control edit = Edit(row, f);
    const QString text = ControlText(edit);
    if (const auto limit = LimitTypedOffset(View(text))) {
        auto* e = edit.as<QLineEdit>();
        SetEditText(edit, QString::number(*limit));
        if (e)
            e->setCursorPosition(e->text().size());
    }
    // The picture follows the typing; the value is stored when the field is left.
    if (pattern_ && state_.Editable()) {
        auto bullets = state_.Bullets();
        const int v = ClampBulletValue(f, BulletTextValue(View(ControlText(edit))));
        (f == BulletField::X ? bullets[row - 1].x : bullets[row - 1].y) = v;
        pattern_->SetPattern(PatternPoints(bullets.data(), state_.BulletCount()), selectedBullet_);
    }
}

bool CGunEditor::OnSetFocus(ui::TNotify& msg) {
    const auto edit = ParseBulletEditName(View(msg.sender));
    if (!edit)
        return false;
    SelectBullet(edit->row);
    UpdatePattern();
    return true;
}

} // namespace pl
