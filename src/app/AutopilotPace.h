#pragma once

namespace qm {

// When a bot looks at the screen again: a tap is followed by a pause at the bot's pace; a look
// that found nothing to do is repeated a moment later, as a player watching would.
class AutopilotPace {
public:
    static constexpr double kLookGap = 0.1;  // seconds between looks when nothing needed a tap

    explicit AutopilotPace(double tapGap) : tapGap_(tapGap) {}
    bool due(double now) const { return now >= nextAt_; }
    void looked(double now, bool tapped) { nextAt_ = now + (tapped ? tapGap_ : kLookGap); }
    double tapGap() const { return tapGap_; }

private:
    double tapGap_;
    double nextAt_ = 0;
};

} // namespace qm
