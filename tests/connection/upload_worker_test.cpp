/*
 * Checks the upload worker with steps replaced by lambdas and the connection state replaced by an
 * atomic that the test controls. A request carries a copy of a profile to the worker thread, which
 * runs the steps, keeps the profile for TakeFinished and signals completion. Tests wait on that
 * signal and stop the worker before they read what the steps recorded.
 */
#include "device/upload_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace pl {
namespace {

// Collects the worker's completion signals so a test can wait for them without sleeping.
struct DoneSignal {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    void Notify() {
        {
            std::lock_guard<std::mutex> l(m);
            ++count;
        }
        cv.notify_all();
    }
    // The predicate also covers signals that came before the wait, and comparing with >= accepts a
    // count that has already passed n. The limit turns a lost signal into a failure instead of a
    // hang; that failure leaves only this function, not the calling test.
    void WaitFor(int n) {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return count >= n; }));
    }
};

// Zeroes the whole struct first, so pointerSpeed is the only thing that tells two profiles apart.
ProfileData Named(int speed) {
    ProfileData p;
    std::memset(&p, 0, sizeof p);
    p.pointerSpeed = speed;
    return p;
}

TEST(UploadWorker, UploadsOnlyWhenConnectedAndKeepsTheAppliedCopy) {
    std::atomic<int> state{1};
    std::mutex m;
    std::vector<std::string> log;
    UploadSteps steps;
    steps.applyPointerSettings = [&](const ProfileData& now, const ProfileData& applied) {
        std::lock_guard<std::mutex> l(m);
        log.push_back("pointer " + std::to_string(now.pointerSpeed) + " was " +
                      std::to_string(applied.pointerSpeed));
    };
    steps.uploadProfile = [&](const ProfileData& p) {
        std::lock_guard<std::mutex> l(m);
        log.push_back("upload " + std::to_string(p.pointerSpeed));
        return 0;
    };
    DoneSignal done;
    UploadWorker worker(steps, state, [&] { done.Notify(); });
    worker.Start(Named(1));

    ProfileData live = Named(5);
    worker.RequestUpload(live);
    live.pointerSpeed = 99; // edits after the request do not reach that upload
    done.WaitFor(1);
    // Changed only after the first upload has finished. Earlier, the worker might see 2 in time
    // and skip the write of profile 5.
    state = 2;
    worker.RequestUpload(Named(7));
    done.WaitFor(2);
    worker.Stop();

    // Pointer settings are applied even without a connection, while the device upload is left out.
    // The last entry compares with 5, so each request becomes the baseline for the next.
    const std::vector<std::string> expected{"pointer 5 was 1", "upload 5", "pointer 7 was 5"};
    EXPECT_EQ(log, expected);
    auto finished = worker.TakeFinished();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0]->pointerSpeed, 5);
    EXPECT_EQ(finished[1]->pointerSpeed, 7);
    // The first call handed over both profiles, and ownership with them.
    EXPECT_TRUE(worker.TakeFinished().empty());
    EXPECT_EQ(worker.Pending(), 0);
}

// The step returns how many parts the device refused: 0 means written, 3 is passed on in the
// result. With state 2 or 0 the step has no say and the outcome is NotConnected.
TEST(UploadWorker, ResultTellsWrittenNotConnectedOrRefused) {
    struct Case {
        int state;
        int refused;
        UploadOutcome outcome;
    } cases[] = {
        {1, 0, UploadOutcome::Written},
        {1, 3, UploadOutcome::Refused},
        {2, 0, UploadOutcome::NotConnected},
        {0, 0, UploadOutcome::NotConnected},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state * 10 + k.refused);
        std::atomic<int> state{k.state};
        // applyPointerSettings stays empty, so the worker has to cope with a step that is not set.
        UploadSteps steps;
        steps.uploadProfile = [&](const ProfileData&) { return k.refused; };
        DoneSignal done;
        UploadWorker worker(steps, state, [&] { done.Notify(); });
        worker.Start(Named(0));
        worker.RequestUpload(Named(1));
        done.WaitFor(1);
        worker.Stop();
        EXPECT_EQ(worker.TakeFinished().size(), 1u);
        const UploadResult r = worker.LastResult();
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(r.refused, k.refused);
    }
}

TEST(UploadWorker, IgnoresOtherMessagesAndNonzeroParameter) {
    std::atomic<int> state{1};
    std::atomic<int> uploads{0};
    UploadSteps steps;
    steps.uploadProfile = [&](const ProfileData&) {
        ++uploads;
        return 0;
    };
    DoneSignal done;
    UploadWorker worker(steps, state, [&] { done.Notify(); });
    worker.Start(Named(0));
    worker.PostThreadMessage(kMsgUploadRequest, 1, 0, std::make_unique<ProfileData>(Named(3)));
    worker.PostThreadMessage(0x671, 0, 0, std::make_unique<ProfileData>(Named(3)));
    worker.PostThreadMessage(kMsgUploadRequest, 0, 0); // nothing to upload
    worker.RequestUpload(Named(4));                    // a marker behind them, in queue order
    done.WaitFor(1);
    worker.Stop();
    // The queue keeps its order, so once the marker is done the three messages before it have been
    // dealt with, and none of them uploaded or signalled.
    EXPECT_EQ(uploads.load(), 1);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(worker.TakeFinished().size(), 1u);
}

TEST(UploadWorker, StopWithoutStartAndTwice) {
    std::atomic<int> state{0};
    // Empty steps and an empty completion callback are accepted as long as nothing is requested.
    UploadWorker worker({}, state, {});
    worker.Stop();
    worker.Start(Named(0));
    EXPECT_TRUE(worker.Running());
    worker.Stop();
    worker.Stop();
    EXPECT_FALSE(worker.Running());
}

} // namespace
} // namespace pl
