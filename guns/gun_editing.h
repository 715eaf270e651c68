#pragma once
// The editing rules of the gun editor, without any window: how typed and stepped bullet values
// are held to their limits, how a stored record is shown (a foreign record may carry counts and
// values the mouse cannot take), which records may be changed, and the path the aim takes over
// a pattern.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/macro_gun_records.h"

namespace pl {

inline constexpr int kBulletOffsetMin = -127; // x and y
inline constexpr int kBulletOffsetMax = 127;
inline constexpr int kBulletDelayMin = 10;
inline constexpr int kBulletDelayMax = 1270;

enum class BulletField : uint8_t { X, Y, Delay };

int BulletFieldMin(BulletField f);
int BulletFieldMax(BulletField f);
int ClampBulletValue(BulletField f, long long v);

// The integer value of an edit's text: leading blanks, an optional sign, then the digits up to
// the first other character; 0 when there is no digit. Values beyond the int range saturate.
int BulletTextValue(std::u16string_view text);

// The value a step button gives: the field's text read as above, moved by delta and held to the
// field's limits (a step past a limit leaves the value at the limit).
int SteppedValue(BulletField f, std::u16string_view text, int delta);

// While an x or y field is typed in: the limit to show instead of the text when its value is
// beyond -127..127, nothing when the text may stay as it is.
std::optional<int> LimitTypedOffset(std::u16string_view text);

// The row and field of an edit named "edit_zidan_x_%d", "edit_zidan_y_%d" or
// "edit_zidan_delay_%d" (n = 1..30).
struct BulletEditName {
    BulletField field;
    int row; // 1..30
};
std::optional<BulletEditName> ParseBulletEditName(std::u16string_view name);

// A step button "zidan_x_down_btn_%d" ... "zidan_delay_down_btn_%d" (n = 1..30) and the change
// it makes: x down adds 1 and x up subtracts 1; y and delay up add 1, down subtract 1.
struct StepButtonName {
    BulletField field;
    int row;   // 1..30
    int delta; // +1 or -1
};
std::optional<StepButtonName> ParseStepButtonName(std::u16string_view name);

// The control names of row n (1..30).
std::u16string BulletEditControlName(BulletField f, int row);
std::u16string StepButtonControlName(BulletField f, bool up, int row);
std::u16string BulletRowControlName(int row); // "ver_zidan_num_%d"

// A bullet held to its limits (the reserved bytes are kept).
GunBullet ClampedBullet(const GunBullet& b);

// One point of the aim's path: the sum of the corrections of bullets 1..n.
struct PatternPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PatternPoint&) const = default;
};
// One point per bullet, for the first count bullets (at most 30).
std::vector<PatternPoint> PatternPoints(const GunBullet* bullets, int count);

// The editor's state between loading a gun and writing it back: the record it works on, the
// number of rows shown and the working copy of the 30 bullets shown in them.
//
// A record is shown as the nearest valid gun (at most 30 bullets, every value within its limits)
// and stays as stored until the user changes something; the write-back then stores what is shown.
// A locked record is never shown and never changed.
class GunEditState {
  public:
    GunEditState() { Clear(); }

    // No record, no rows, every bullet 0, 0, 10.
    void Clear();
    // Works on record from now on (nullptr: none). A locked record shows no rows and default
    // bullets; any other shows its bullets, held to their limits.
    void Load(GunData* record);

    GunData* Record() const { return record_; }
    bool HasRecord() const { return record_ != nullptr; }
    bool IsLocked() const { return record_ && record_->locked != 0; }
    // Edits reach the record only while this is true.
    bool Editable() const { return record_ && record_->locked == 0; }

    int BulletCount() const { return bulletCount_; }
    const std::array<GunBullet, kMaxGunBullets>& Bullets() const { return work_; }
    int Value(int row, BulletField f) const; // row 1..30

    // The changes the user makes; each returns false and changes nothing when the record may
    // not be changed (none, locked) or the row or count is out of range.
    bool SetBulletCount(int count); // 1..30
    // Stores v held to the field's limits; returns the stored value through stored.
    bool SetValue(int row, BulletField f, int v, int* stored = nullptr);

    // Copies the bullet count and the working copy into the record. False (and no change) when
    // the record may not be changed.
    bool WriteBack() const;

    // The aim's path over the rows shown.
    std::vector<PatternPoint> Pattern() const { return PatternPoints(work_.data(), bulletCount_); }

  private:
    GunData* record_ = nullptr;
    int bulletCount_ = 0;
    std::array<GunBullet, kMaxGunBullets> work_{};
};

} // namespace pl
