#pragma once
// One thread that writes the record files for the user-interface thread.
//
// The user-interface thread hands over a snapshot of a file's contents: for a list, its records
// as shared immutable copies, of which only the records that changed since the last request are
// new (SnapshotMirror below); the saver thread writes and flushes the file atomically. Requests
// that arrive while a write runs replace each other, so they become one more write of the
// newest contents. Flush() waits until everything requested so far is on disk.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "storage/file_io.h"

namespace pl {

// What one save writes: the pieces in order, kept alive by the snapshot.
struct SaveSnapshot {
    std::vector<std::shared_ptr<const void>> keep;
    std::vector<ByteSpan> pieces;
};

// The last contents handed to the saver for one list, as shared copies, with the live record
// each copy was taken from. Used on the user-interface thread only.
template <class T> class SnapshotMirror {
  public:
    // Brings the mirror to the list's contents. A record whose live object and bytes are those
    // of its copy keeps the copy (found by object when records moved); only the others are
    // copied. Returns how many records were copied.
    std::size_t Update(const std::vector<std::unique_ptr<T>>& live) {
        std::vector<const T*> source(live.size());
        std::vector<std::shared_ptr<const T>> copies(live.size());
        bool samePlaces = live.size() == source_.size();
        for (std::size_t i = 0; samePlaces && i < live.size(); ++i)
            samePlaces = live[i].get() == source_[i];
        std::unordered_map<const T*, std::size_t> byObject;
        if (!samePlaces) {
            byObject.reserve(source_.size());
            for (std::size_t i = 0; i < source_.size(); ++i)
                byObject.emplace(source_[i], i);
        }
        std::size_t copied = 0;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const T* r = live[i].get();
            source[i] = r;
            std::size_t old = i;
            if (!samePlaces) {
                auto it = byObject.find(r);
                old = it == byObject.end() ? source_.size() : it->second;
            }
            if (old < copies_.size() && std::memcmp(copies_[old].get(), r, sizeof(T)) == 0) {
                copies[i] = copies_[old];
            } else {
                copies[i] = std::make_shared<const T>(*r);
                ++copied;
            }
        }
        source_ = std::move(source);
        copies_ = std::move(copies);
        return copied;
    }

    // The same when only the records in `candidates` may have changed since the last update: the
    // others are not even compared. Falls back to Update when records were added, removed or
    // moved. Returns how many records were copied.
    std::size_t UpdateOnly(const std::vector<std::unique_ptr<T>>& live, const std::vector<const T*>& candidates) {
        bool samePlaces = live.size() == source_.size();
        for (std::size_t i = 0; samePlaces && i < live.size(); ++i)
            samePlaces = live[i].get() == source_[i];
        if (!samePlaces)
            return Update(live);
        std::size_t copied = 0;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const T* r = live[i].get();
            if (std::find(candidates.begin(), candidates.end(), r) == candidates.end())
                continue;
            if (std::memcmp(copies_[i].get(), r, sizeof(T)) != 0) {
                copies_[i] = std::make_shared<const T>(*r);
                ++copied;
            }
        }
        return copied;
    }

    std::shared_ptr<SaveSnapshot> Snapshot() const {
        auto s = std::make_shared<SaveSnapshot>();
        s->keep.reserve(copies_.size());
        s->pieces.reserve(copies_.size());
        for (const auto& c : copies_) {
            s->keep.push_back(c);
            s->pieces.push_back({c.get(), sizeof(T)});
        }
        return s;
    }

  private:
    std::vector<const T*> source_;
    std::vector<std::shared_ptr<const T>> copies_;
};

class RecordSaver {
  public:
    // Called on the saver thread after each write: the slot given with the request, whether the
    // file now holds the snapshot, and the error when not.
    using ResultFn = std::function<void(int slot, bool ok, int err)>;
    static constexpr int kSlots = 4;

    RecordSaver();
    ~RecordSaver(); // writes what is pending, then ends the thread
    RecordSaver(const RecordSaver&) = delete;
    RecordSaver& operator=(const RecordSaver&) = delete;

    void SetResultHandler(ResultFn fn);
    // Hands over the newest contents of the file at path (slot 0..kSlots-1 names the file).
    // beforeWrite runs on the saver thread first (making the directory); a false result fails
    // the save with errno.
    void Request(int slot, std::string path, std::shared_ptr<SaveSnapshot> snapshot,
                 std::function<bool()> beforeWrite = {});
    // Waits until every request made so far has been written (or has failed).
    void Flush();
    // Writes made so far (for tests and benchmarks).
    long Writes() const;

  private:
    struct Pending {
        std::string path;
        std::shared_ptr<SaveSnapshot> snapshot;
        std::function<bool()> beforeWrite;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Pending pending_[kSlots];
    bool busy_ = false, stop_ = false;
    unsigned long requested_ = 0, finished_ = 0;
    long writes_ = 0;
    ResultFn onResult_;
    std::thread thread_;
};

} // namespace pl
