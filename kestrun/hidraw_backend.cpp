/*
 * Talks to the mouse through hidapi and watches it through udev. Callers set the ids, call
 * OpenFeature, then OpenReport, and may then exchange reports; both handles are guarded by mutex_.
 * When one node serves both channels, report_ is the same handle as feature_ and reportShared_
 * keeps it from being closed twice. The monitor thread uses a descriptor of its own for the
 * mouse's events, takes mutex_ just while enumerating, and posts arrivals, removals and events to
 * the window.
 */
#include "kestrun/hidraw_backend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "kestrun/hid_layout.h"

namespace kestrun {
namespace {

// Callers hold mutex_, since this enumerates through hidapi. The paths are copied into strings
// before the list that owns them is freed.
std::optional<LinkNodes> FindLinkNodes(int vendorId, int productId) {
    std::vector<HidCollection> collections;
    hid_device_info* list =
        hid_enumerate(static_cast<unsigned short>(vendorId), static_cast<unsigned short>(productId));
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        if (d->path == nullptr)
            continue;
        collections.push_back({d->path, d->usage_page, d->usage, d->interface_number});
    }
    hid_free_enumeration(list);
    return SelectLinkNodes(collections);
}

// The vendor and product id of a hidraw device, from its HID parent's HID_ID.
std::optional<HidId> IdOf(udev_device* dev) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (hid == nullptr)
        return std::nullopt;
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    if (id == nullptr)
        return std::nullopt;
    return ParseHidId(id);
}

} // namespace

HidrawBackend::HidrawBackend() {
    hid_init();
}

HidrawBackend::~HidrawBackend() {
    // Must come first: the thread runs this class's MonitorLoop and uses mutex_ and hidapi, which
    // are taken down below.
    StopMonitor();
    {
        std::lock_guard lock(mutex_);
        if (report_ && !reportShared_)
            hid_close(report_);
        if (feature_)
            hid_close(feature_);
        report_ = feature_ = nullptr;
    }
    hid_exit();
}

// Called with mutex_ held. On failure the handle is null and the status tells a node that may not
// be opened from one that is missing.
bool HidrawBackend::OpenNode(const std::string& path, hid_device_** handle) {
    // Cleared so that an error left by an earlier call is not taken for this one's.
    errno = 0;
    *handle = hid_open_path(path.c_str());
    if (*handle != nullptr)
        return true;
    // hidapi leaves open(2)'s errno; asking the node itself covers a hidapi that does not.
    const int err = errno;
    if (IsPermissionError(err) || (access(path.c_str(), R_OK | W_OK) != 0 && IsPermissionError(errno))) {
        SetStatus(OpenStatus::NoPermission, path);
        return false;
    }
    SetStatus(OpenStatus::Absent, path);
    return false;
}

// Drops both channels, because a shared report handle would dangle once feature_ is closed. After
// a successful call the report channel stays closed until OpenReport runs.
int HidrawBackend::OpenFeature() {
    std::lock_guard lock(mutex_);
    if (report_ && !reportShared_)
        hid_close(report_);
    if (feature_)
        hid_close(feature_);
    report_ = feature_ = nullptr;
    const auto nodes = FindLinkNodes(vendorId_, productId_);
    if (!nodes) {
        SetStatus(OpenStatus::Absent, "");
        return 0;
    }
    if (!OpenNode(nodes->feature, &feature_))
        return 0;
    SetStatus(OpenStatus::Ok, nodes->feature);
    return 1;
}

int HidrawBackend::OpenReport() {
    std::lock_guard lock(mutex_);
    if (report_ && !reportShared_)
        hid_close(report_);
    report_ = nullptr;
    reportShared_ = false;
    if (feature_ == nullptr)
        return 0; // status already says why
    const auto nodes = FindLinkNodes(vendorId_, productId_);
    if (!nodes) {
        SetStatus(OpenStatus::Absent, "");
        return 0;
    }
    // One node needs one handle: the feature handle is borrowed and remains feature_'s to close.
    if (nodes->report == nodes->feature) {
        report_ = feature_;
        reportShared_ = true;
    } else if (!OpenNode(nodes->report, &report_)) {
        return 0;
    }
    SetStatus(OpenStatus::Ok, nodes->feature);
    return 1;
}

// A borrowed report handle goes away with the feature handle; one with its own node stays open.
void HidrawBackend::CloseFeature() {
    std::lock_guard lock(mutex_);
    if (feature_)
        hid_close(feature_);
    feature_ = nullptr;
    if (reportShared_)
        report_ = nullptr;
    reportShared_ = false;
}

// A borrowed handle is merely forgotten here, so feature reports keep working.
void HidrawBackend::CloseReport() {
    std::lock_guard lock(mutex_);
    if (report_ && !reportShared_)
        hid_close(report_);
    report_ = nullptr;
    reportShared_ = false;
}

// Takes exactly 8 bytes, which become 9 with the report id. Returns 1 when hidapi reports bytes
// sent, and 0 for a bad argument, a closed channel or a failed transfer.
int HidrawBackend::SetFeature(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 8)
        return 0;
    const auto out = PackFeatureReport(buffer);
    std::lock_guard lock(mutex_);
    if (feature_ == nullptr)
        return 0;
    return hid_send_feature_report(feature_, out.data(), out.size()) > 0 ? 1 : 0;
}

int HidrawBackend::GetFeature(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 8)
        return 0;
    // A feature read carries only the report id to the device; the mouse answers the request
    // that the preceding SetFeature announced.
    uint8_t in[9] = {0};
    std::lock_guard lock(mutex_);
    if (feature_ == nullptr)
        return 0;
    // The leading 0 in the buffer is the report id asked for. An error returns -1, which
    // UnpackFeatureAnswer refuses as too short, leaving the caller's buffer untouched.
    const int n = hid_get_feature_report(feature_, in, sizeof in);
    return UnpackFeatureAnswer(in, n, buffer) ? 1 : 0;
}

int HidrawBackend::Write(uint8_t* buffer, int length) {
    if (buffer == nullptr || length != 32)
        return 0;
    const auto out = PackFrame(buffer);
    std::lock_guard lock(mutex_);
    if (report_ == nullptr)
        return 0;
    return hid_write(report_, out.data(), out.size()) > 0 ? 1 : 0;
}

// Waits up to 100 ms with mutex_ held, so other calls on the handles wait as long. A timeout and
// an error both give 0.
int HidrawBackend::Read(uint8_t* buffer, int length) {
    if (buffer == nullptr || length <= 0)
        return 0;
    std::lock_guard lock(mutex_);
    if (report_ == nullptr)
        return 0;
    const int n = hid_read_timeout(report_, buffer, static_cast<size_t>(length), 100);
    return n > 0 ? n : 0;
}

void HidrawBackend::MonitorLoop(int wakeFd) {
    udev* u = udev_new();
    if (u == nullptr)
        return;
    // The kernel's own uevents: they arrive without a udev daemon.
    udev_monitor* mon = udev_monitor_new_from_netlink(u, "kernel");
    int monFd = -1;
    if (mon != nullptr) {
        udev_monitor_filter_add_match_subsystem_devtype(mon, "hidraw", nullptr);
        udev_monitor_enable_receiving(mon);
        monFd = udev_monitor_get_fd(mon);
    }

    // Copied once: ids changed by SetIds later take effect when the monitor is restarted.
    const int vid = vendorId_, pid = productId_;
    std::set<std::string> nodesOfMouse; // syspaths of the mouse's hidraw nodes now present
    int eventFd = -1;
    // Replaces the event descriptor with a fresh one on the current feature node. It runs again
    // for each added node, because a later node may have the lower interface number.
    auto openEvents = [&] {
        if (eventFd >= 0)
            close(eventFd);
        eventFd = -1;
        std::lock_guard lock(mutex_); // hidapi is not made for calls from two threads at once
        if (const auto nodes = FindLinkNodes(vid, pid))
            eventFd = open(nodes->feature.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    };

    // What is there already is no arrival.
    if (udev_enumerate* en = udev_enumerate_new(u)) {
        // The monitor is already receiving, so a node that appears during this scan is not lost.
        // If it turns up in both, the set holds it once and no second arrival is posted.
        udev_enumerate_add_match_subsystem(en, "hidraw");
        udev_enumerate_scan_devices(en);
        for (udev_list_entry* e = udev_enumerate_get_list_entry(en); e; e = udev_list_entry_get_next(e)) {
            udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(e));
            if (dev == nullptr)
                continue;
            if (const auto id = IdOf(dev); id && MatchesIds(*id, vid, pid))
                nodesOfMouse.insert(udev_device_get_syspath(dev));
            udev_device_unref(dev);
        }
        udev_enumerate_unref(en);
    }
    if (!nodesOfMouse.empty())
        openEvents();
    MonitorReady();

    for (;;) {
        // poll skips negative descriptors and leaves their revents 0, so a missing monitor or
        // event node needs no separate case.
        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {monFd, POLLIN, 0}, {eventFd, POLLIN, 0}};
        const int r = poll(fds, 3, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the other descriptors, so a stop request wins over pending events.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            if (udev_device* dev = udev_monitor_receive_device(mon)) {
                const char* action = udev_device_get_action(dev);
                const std::string syspath = udev_device_get_syspath(dev);
                if (action && std::strcmp(action, "add") == 0) {
                    const auto id = IdOf(dev);
                    if (id && MatchesIds(*id, vid, pid)) {
                        // A mouse may have several nodes but is announced once. With hidraw3 and
                        // hidraw4, the first add posts the arrival and the second does not;
                        // likewise only the removal of the last one posts the departure.
                        const bool first = nodesOfMouse.empty();
                        nodesOfMouse.insert(syspath);
                        openEvents();
                        if (first)
                            PostArrival(true);
                    }
                } else if (action && std::strcmp(action, "remove") == 0) {
                    // Goes by the remembered syspath, so no id has to be read from a device that
                    // is going away.
                    if (nodesOfMouse.erase(syspath) > 0 && nodesOfMouse.empty()) {
                        if (eventFd >= 0)
                            close(eventFd);
                        eventFd = -1;
                        PostArrival(false);
                    }
                }
                udev_device_unref(dev);
            }
        }
        // openEvents may have replaced eventFd above while revents still describes the old one.
        // The descriptor is non-blocking, so such a read ends with EAGAIN instead of stalling the
        // loop.
        if (eventFd >= 0 && fds[2].revents) {
            uint8_t buf[64];
            const ssize_t n = read(eventFd, buf, sizeof buf);
            if (n > 0) {
                if (const auto ev = ParseEventReport(buf, static_cast<std::size_t>(n)))
                    PostEvent(ev->eventClass, ev->value);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // A lost node would stay ready and make poll return at once, over and over.
                // Closing it ends that; the next matching add opens a new one.
                close(eventFd);
                eventFd = -1;
            }
        }
    }
    if (eventFd >= 0)
        close(eventFd);
    if (mon)
        udev_monitor_unref(mon);
    udev_unref(u);
}

} // namespace kestrun
