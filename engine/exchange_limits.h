// The time-outs and reply buffer sizes of the engine's exchanges with the
// adapter. The adapter's firmware is built around these; they are not tuning.
#pragma once

namespace zentrik {

// Reply limit and write time-out of most commands.
constexpr int kReplyLimitMs = 2000;
// The 33x blocks, the 2 Mbps switch and the closing empty record of the line
// download give the adapter longer.
constexpr int kSlowReplyLimitMs = 5000;

// Identification replies, 33x blocks and line-download records.
constexpr int kShortReplySize = 256;
// Version readouts and the version gate.
constexpr int kVersionReplySize = 288;
// The start of an update and the 11xx lines.
constexpr int kLongReplySize = 2048;

// How long after the channel gave up on a reply it may still arrive. A
// Bluetooth link that carries nothing for its supervision time-out (20 s by
// default) is dropped, so a reply held up on the link comes within that.
constexpr int kLateReplyHorizonMs = 20000;

}  // namespace zentrik
