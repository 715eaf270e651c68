/*
 * Edits the bullet rows of a gun record through a working copy, and translates between control
 * names, typed text and bullet fields. Load copies a record into work_ with its values clamped,
 * SetValue and SetBulletCount change only that copy, and WriteBack puts it into the record. The
 * name parsers turn a control name into a field and a 1-based row, and the name builders do the
 * reverse from the same tables. Values pass through ClampBulletValue on the way in, so the
 * narrower record fields receive numbers already within their limits.
 */
#include "guns/gun_editing.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pl {

int BulletFieldMin(BulletField f) {
    return f == BulletField::Delay ? kBulletDelayMin : kBulletOffsetMin;
}
int BulletFieldMax(BulletField f) {
    return f == BulletField::Delay ? kBulletDelayMax : kBulletOffsetMax;
}

// Takes long long so that callers can pass a sum that would not fit an int; the field's limits
// bring it back into range.
int ClampBulletValue(BulletField f, long long v) {
    return static_cast<int>(std::clamp<long long>(v, BulletFieldMin(f), BulletFieldMax(f)));
}

// Lenient parse: skips leading blanks, takes one optional sign and stops at the first non-digit. "
// -12ab" gives -12, while empty text or a lone sign gives 0.
int BulletTextValue(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // The cap is one above INT_MAX so that "-2147483648" still yields INT_MIN; the positive
        // case is brought down to INT_MAX by the final clamp.
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1; // keeps saturating, never overflows
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

int SteppedValue(BulletField f, std::u16string_view text, int delta) {
    return ClampBulletValue(f, static_cast<long long>(BulletTextValue(text)) + delta);
}

// A result means the text is out of range and should be replaced by that limit; nullopt means it
// can stay as typed. Only the X and Y limits apply here, not those of the delay.
std::optional<int> LimitTypedOffset(std::u16string_view text) {
    const int v = BulletTextValue(text);
    if (v > kBulletOffsetMax)
        return kBulletOffsetMax;
    if (v < kBulletOffsetMin)
        return kBulletOffsetMin;
    return std::nullopt;
}

namespace {

// The row number at the end of a control name after prefix: 1..30 written plainly.
std::optional<int> RowAfter(std::u16string_view name, std::u16string_view prefix) {
    // The size test also guarantees at least one digit character, which the digits[0] test below
    // relies on.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::u16string_view digits = name.substr(prefix.size());
    // Refusing a leading zero gives each row a single spelling: "7" is accepted, "07" and "0" are
    // not.
    if (digits.size() > 2 || digits[0] == u'0')
        return std::nullopt;
    int row = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        row = row * 10 + (c - u'0');
    }
    if (row < 1 || row > kMaxGunBullets)
        return std::nullopt;
    return row;
}

// Counterpart of RowAfter for rows of one or two digits: 7 appends "7", 12 appends "1" then "2".
std::u16string WithRow(std::u16string_view prefix, int row) {
    std::u16string s(prefix);
    if (row >= 10)
        s += static_cast<char16_t>(u'0' + row / 10);
    s += static_cast<char16_t>(u'0' + row % 10);
    return s;
}

// up records the word in the control's name, not the sign of delta: for X the up button steps by
// -1, for Y and Delay by +1.
struct StepName {
    std::u16string_view prefix;
    BulletField field;
    bool up;
    int delta;
};
constexpr StepName kStepNames[] = {
    {u"zidan_x_down_btn_", BulletField::X, false, +1},
    {u"zidan_x_up_btn_", BulletField::X, true, -1},
    {u"zidan_y_up_btn_", BulletField::Y, true, +1},
    {u"zidan_y_down_btn_", BulletField::Y, false, -1},
    {u"zidan_delay_up_btn_", BulletField::Delay, true, +1},
    {u"zidan_delay_down_btn_", BulletField::Delay, false, -1},
};

struct EditName {
    std::u16string_view prefix;
    BulletField field;
};
constexpr EditName kEditNames[] = {
    {u"edit_zidan_x_", BulletField::X},
    {u"edit_zidan_y_", BulletField::Y},
    {u"edit_zidan_delay_", BulletField::Delay},
};

} // namespace

std::optional<BulletEditName> ParseBulletEditName(std::u16string_view name) {
    for (const EditName& e : kEditNames)
        if (auto row = RowAfter(name, e.prefix))
            return BulletEditName{e.field, *row};
    return std::nullopt;
}

// For example, "zidan_x_up_btn_3" gives field X, row 3, delta -1. No prefix in the table begins
// another, so the order of entries does not matter.
std::optional<StepButtonName> ParseStepButtonName(std::u16string_view name) {
    for (const StepName& s : kStepNames)
        if (auto row = RowAfter(name, s.prefix))
            return StepButtonName{s.field, *row, s.delta};
    return std::nullopt;
}

std::u16string BulletEditControlName(BulletField f, int row) {
    for (const EditName& e : kEditNames)
        if (e.field == f)
            return WithRow(e.prefix, row);
    // Reached only for a field that has no entry in the table; the caller gets an empty name.
    return {};
}

std::u16string StepButtonControlName(BulletField f, bool up, int row) {
    for (const StepName& s : kStepNames)
        if (s.field == f && s.up == up)
            return WithRow(s.prefix, row);
    return {};
}

std::u16string BulletRowControlName(int row) {
    return WithRow(u"ver_zidan_num_", row);
}

GunBullet ClampedBullet(const GunBullet& b) {
    // Starting from a full copy keeps the members that are not clamped here.
    GunBullet c = b;
    c.x = ClampBulletValue(BulletField::X, b.x);
    c.y = ClampBulletValue(BulletField::Y, b.y);
    c.delay = static_cast<uint16_t>(ClampBulletValue(BulletField::Delay, b.delay));
    return c;
}

// Turns per-bullet offsets into running positions: offsets (1, 2) and (3, -1) give points (1, 2)
// and (4, 1). The starting position itself is not in the list.
std::vector<PatternPoint> PatternPoints(const GunBullet* bullets, int count) {
    count = UsableBulletCount(count);
    std::vector<PatternPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    PatternPoint at;
    for (int i = 0; i < count; ++i) {
        at.x += bullets[i].x;
        at.y += bullets[i].y;
        points.push_back(at);
    }
    return points;
}

void GunEditState::Clear() {
    record_ = nullptr;
    bulletCount_ = 0;
    // Blank rows get the minimum delay rather than 0, so they too respect the field's limits.
    for (GunBullet& b : work_)
        b = GunBullet{0, 0, 0, static_cast<uint16_t>(kBulletDelayMin)};
}

void GunEditState::Load(GunData* record) {
    Clear();
    record_ = record;
    // A locked record stays attached but shows no bullets: the count remains 0 and the rows keep
    // their blank values.
    if (!record || record->locked != 0)
        return;
    bulletCount_ = UsableBulletCount(record->bulletCount);
    // Rows beyond the bullet count are loaded too, so raising the count later brings up the
    // record's own values.
    for (int i = 0; i < kMaxGunBullets; ++i)
        work_[i] = ClampedBullet(record->bullets[i]);
}

int GunEditState::Value(int row, BulletField f) const {
    if (row < 1 || row > kMaxGunBullets)
        return 0;
    // Rows are numbered from 1 as in the control names, while work_ is indexed from 0.
    const GunBullet& b = work_[row - 1];
    switch (f) {
    case BulletField::X:
        return b.x;
    case BulletField::Y:
        return b.y;
    case BulletField::Delay:
        return b.delay;
    }
    return 0;
}

bool GunEditState::SetBulletCount(int count) {
    if (!Editable() || count < 1 || count > kMaxGunBullets)
        return false;
    // The rows are left alone, so lowering the count and raising it again restores what they held.
    bulletCount_ = count;
    return true;
}

// Out-of-range values are clamped, not refused; stored tells the caller what was kept so the
// display can match. On false, stored is not written.
bool GunEditState::SetValue(int row, BulletField f, int v, int* stored) {
    if (!Editable() || row < 1 || row > kMaxGunBullets)
        return false;
    const int c = ClampBulletValue(f, v);
    GunBullet& b = work_[row - 1];
    switch (f) {
    case BulletField::X:
        b.x = c;
        break;
    case BulletField::Y:
        b.y = c;
        break;
    case BulletField::Delay:
        b.delay = static_cast<uint16_t>(c);
        break;
    }
    if (stored)
        *stored = c;
    return true;
}

bool GunEditState::WriteBack() const {
    if (!Editable())
        return false;
    record_->bulletCount = static_cast<uint8_t>(bulletCount_);
    // Copies the whole array, including rows past the count, so work_ must keep the same element
    // type and at least the size of the record's bullets.
    std::memcpy(record_->bullets, work_.data(), sizeof record_->bullets);
    return true;
}

} // namespace pl
