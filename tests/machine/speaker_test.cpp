// The speaker's edges rendered to samples: the pitch of a square wave shows
// in the zero crossings, a held level fades to silence.
#include "emulator/machine/speaker.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int rising_crossings(const std::vector<int16_t>& samples) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); i++) crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings;
}

TEST(Speaker, ToneRendersAtItsPitchAtBothRates) {
    struct Case { int rate; uint64_t half_period; int hertz; };
    // 10 kHz for half a second is 10000 edges: rendered in batches on the way.
    for (Case c : {Case{44100, 500, 1000}, Case{48000, 500, 1000}, Case{44100, 1136, 440}, Case{48000, 125, 4000},
                   Case{44100, 50, 10000}}) {
        speaker_reset(0);
        speaker_record_start(0, c.rate);
        uint64_t now = 1000;
        bool level = false;
        while (now < 1000 + 500000) {   // half a second
            level = !level;
            speaker_set_level(level, now);
            now += c.half_period;
        }
        std::vector<int16_t> samples = speaker_record_take(now);
        EXPECT_NEAR(double(samples.size()), double(now) * c.rate / 1e6, 1.0);
        EXPECT_NEAR(rising_crossings(samples), c.hertz / 2, 2) << c.rate << " " << c.hertz;
        // Loud enough to hear, nowhere near clipping.
        int16_t peak = 0;
        for (int16_t s : samples) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
        EXPECT_GT(peak, 4000);
        EXPECT_LT(peak, 20000);
    }
}

TEST(Speaker, HeldLevelIsSilenceAndTakesFollowOnEachOther) {
    speaker_reset(0);
    speaker_record_start(0, 44100);
    speaker_set_level(true, 100);
    std::vector<int16_t> first = speaker_record_take(200000);
    ASSERT_FALSE(first.empty());
    EXPECT_LT(std::abs(first.back()), 50);   // the step has died away
    // The next take starts from the level held: no new step, no click.
    std::vector<int16_t> second = speaker_record_take(300000);
    ASSERT_FALSE(second.empty());
    for (int16_t s : second) EXPECT_LT(std::abs(s), 50);
}

// The classic model's tone is a 2400 Hz square wave while it is on.
TEST(Speaker, ClassicToneIsRecordedAsItsSquareWave) {
    speaker_reset(0);
    speaker_record_start(0, 44100);
    speaker_classic_tone(true, 100000);
    speaker_classic_tone(false, 350000);   // a quarter of a second: 600 periods
    std::vector<int16_t> samples = speaker_record_take(500000);
    EXPECT_NEAR(rising_crossings(samples), 600, 2);
    // After it: silence (the step out of the last half period dies away).
    std::vector<int16_t> tail(samples.begin() + int(0.45 * 44100), samples.end());
    for (int16_t s : tail) EXPECT_LT(std::abs(s), 50);
    // Still on at a take: the tone goes on into the next one.
    speaker_classic_tone(true, 500000);
    EXPECT_NEAR(rising_crossings(speaker_record_take(600000)), 240, 2);
    EXPECT_NEAR(rising_crossings(speaker_record_take(700000)), 240, 2);
    speaker_classic_tone(false, 700000);
}

TEST(Speaker, LiveRingCarriesTheEdgesToTheAudioThread) {
    speaker_reset(0);
    speaker_live_enable(true);
    uint64_t now = 1000000;
    bool level = false;
    std::vector<int16_t> heard;
    // Emulate 1 s at 1 kHz, publishing every 10 ms, the audio taking 441
    // samples after each publish as a callback would.
    for (int slice = 0; slice < 100; slice++) {
        for (int i = 0; i < 20; i++) {
            level = !level;
            speaker_set_level(level, now);
            now += 500;
        }
        speaker_publish(now, 1);
        int16_t buffer[441];
        speaker_live_render(buffer, 441, 44100);
        heard.insert(heard.end(), buffer, buffer + 441);
    }
    speaker_live_enable(false);
    // The sound lags 30 ms: the first 20 ms heard come from before the tone.
    EXPECT_NEAR(rising_crossings(heard), 980, 3);
}

}  // namespace
