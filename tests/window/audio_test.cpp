// The speaker as heard: SDL's file-writing audio driver records what the
// window would play, and the square wave's half periods give its pitch.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/pc/pc.h"
#include "emulator/pc/window.h"

namespace {

using namespace std::chrono_literals;

struct Recording {
    std::vector<int16_t> samples;
    // Mean distance between sign changes, in samples; 0 when there are none.
    double half_period() const {
        int changes = 0;
        size_t first = 0, last = 0;
        for (size_t i = 1; i < samples.size(); ++i)
            if ((samples[i] > 0) != (samples[i - 1] > 0) && samples[i] != 0 && samples[i - 1] != 0) {
                if (changes++ == 0) first = i;
                last = i;
            }
        return changes > 1 ? double(last - first) / (changes - 1) : 0.0;
    }
    bool silent() const {
        for (int16_t sample : samples)
            if (sample != 0) return false;
        return true;
    }
};

// Plays for a while with the speaker as `prepare` leaves it.
template <typename Prepare>
Recording record(Prepare prepare) {
    // The process id keeps two runs of the suite (two build trees) apart.
    const std::string path = ::testing::TempDir() + "audio_test." + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    pc_reset_host();
    Recording recording;
    if (!sdl_audio_open()) {
        ADD_FAILURE() << "no audio: " << SDL_GetError();
        return recording;
    }
    prepare();
    // The disk driver writes in real time; on a loaded machine it may lag,
    // so wait for enough sound rather than for a fixed time.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::this_thread::sleep_for(200ms);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream sofar(path, std::ios::binary | std::ios::ate);
        if (sofar && sofar.tellg() >= std::streamoff(8 * 1024)) break;
        std::this_thread::sleep_for(50ms);
    }
    sdl_audio_close();
    std::ifstream file(path, std::ios::binary);
    int16_t sample;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) recording.samples.push_back(sample);
    std::remove(path.c_str());
    return recording;
}

TEST(SpeakerSound, ToneBellAndSilence) {
    const double rate = 44100.0;
    struct Case { const char* what; void (*prepare)(); double hz; } cases[] = {
        {"the Atom's 2400 Hz tone", [] { speaker_tone_on(2400); }, 2400.0},
        {"a low tone", [] { speaker_tone_on(440); }, 440.0},
        {"the bell", [] { pc_bell_count.fetch_add(1); }, 896.0},
        {"speaker off", [] { speaker_tone_off(); }, 0.0},
    };
    for (const Case& c : cases) {
        const Recording heard = record(c.prepare);
        ASSERT_GT(heard.samples.size(), 1000u) << c.what;
        if (c.hz == 0.0) {
            EXPECT_TRUE(heard.silent()) << c.what;
            continue;
        }
        const double expected = rate / c.hz / 2;
        EXPECT_NEAR(heard.half_period(), expected, expected * 0.05) << c.what;
    }
}

}  // namespace
