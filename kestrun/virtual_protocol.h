#pragma once
// The link between libKestrun.so and pointlark-virtual-mouse over a Unix stream socket.
// Every message is a type byte followed by a payload of fixed size (below); numbers are big-endian.
//
//   client -> mouse
//     'H' role vidH vidL pidH pidL   hello, first on every connection. role 'M' monitor,
//                                    'F' feature channel, 'R' report (frame) channel
//     'S' b0..b7                     SetFeature (the bytes as the program sent them)
//     'G' b0..b7                     GetFeature request block
//     'W' b0..b31                    WriteUSB frame
//   mouse -> client
//     'h' status plugged             hello answer: status 0 open, 1 unplugged, 2 other vid/pid.
//                                    A feature/report channel is closed by the mouse unless 0.
//     's' result                     1 accepted, 0 rejected
//     'g' result b0..b7              the answer block (the request again when result is 0)
//     'w' result
//     'P' 0|1                        monitor only: unplugged / plugged
//     'E' classH classL valueH valueL  monitor only: an event of the mouse's own buttons
// Unplugging closes every feature and report channel; a monitor channel stays and gets 'P'.
#include <cstddef>
#include <cstdint>

namespace kestrun::vproto {

inline constexpr char kHello = 'H', kSet = 'S', kGet = 'G', kWrite = 'W';
inline constexpr char kHelloReply = 'h', kSetReply = 's', kGetReply = 'g', kWriteReply = 'w';
inline constexpr char kPlug = 'P', kEvent = 'E';
inline constexpr char kRoleMonitor = 'M', kRoleFeature = 'F', kRoleReport = 'R';
inline constexpr uint8_t kStatusOpen = 0, kStatusUnplugged = 1, kStatusOtherDevice = 2;
// The mouse is there but this user may not open it (a hidraw node without the udev rule).
inline constexpr uint8_t kStatusDenied = 3;

// Payload size after the type byte; -1 for an unknown type.
constexpr int PayloadSize(char type) {
    switch (type) {
    case kHello:
        return 5;
    case kSet:
        return 8;
    case kGet:
        return 8;
    case kWrite:
        return 32;
    case kHelloReply:
        return 2;
    case kSetReply:
        return 1;
    case kGetReply:
        return 9;
    case kWriteReply:
        return 1;
    case kPlug:
        return 1;
    case kEvent:
        return 4;
    default:
        return -1;
    }
}

} // namespace kestrun::vproto
