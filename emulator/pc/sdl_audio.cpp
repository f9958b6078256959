// The speakers through SDL audio: the PC's (a square wave at the PIT's
// frequency while port 61 lets it through, and the short tone the BIOS
// beeps for a bell) and the Atom's own (the edges of port C bit 2 in the
// atom model, rendered from their cycle times), mixed in one stream.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "emulator/pc/host_services.h"
#include "emulator/pc/pc.h"
#include "emulator/pc/program_name.h"
#include "emulator/pc/window.h"

// The BIOS bell: about 900 Hz for a quarter of a second.
constexpr double BELL_HZ = 896.0;
constexpr double BELL_SECONDS = 0.25;
constexpr int BELLS_QUEUED_AT_MOST = 4;
constexpr Sint16 AMPLITUDE = 4000;   // a speaker cone, not a full-scale signal

struct SpeakerSound {
    SDL_AudioDeviceID device;
    int sample_rate;
    double phase;                // 0-1 through the current period
    uint32_t bells_heard;        // pc_bell_count already turned into sound
    long bell_samples_left;
};
static SpeakerSound speaker_sound;

// Runs on SDL's audio thread; it only reads the speaker's atomics.
static void fill_speaker_samples(void*, Uint8* stream, int length) {
    SpeakerSound& s = speaker_sound;
    Sint16* samples = reinterpret_cast<Sint16*>(stream);
    const int count = length / int(sizeof(Sint16));

    const uint32_t bells = pc_bell_count.load();
    if (bells != s.bells_heard) {
        const long per_bell = long(s.sample_rate * BELL_SECONDS);
        long queued = s.bell_samples_left + per_bell * long(bells - s.bells_heard);
        if (queued > per_bell * BELLS_QUEUED_AT_MOST) queued = per_bell * BELLS_QUEUED_AT_MOST;
        s.bell_samples_left = queued;
        s.bells_heard = bells;
    }

    // The Atom's speaker first; the PC's is added to it.
    speaker_live_render(samples, count, s.sample_rate);

    const bool tone = pc_speaker.on.load() && pc_speaker.frequency_hz.load() > 0;
    double frequency = tone ? double(pc_speaker.frequency_hz.load()) : BELL_HZ;
    // Above half the sample rate a square wave is only noise.
    if (frequency > s.sample_rate / 2.0) frequency = s.sample_rate / 2.0;
    const double step = frequency / s.sample_rate;
    for (int i = 0; i < count; ++i) {
        const bool sounding = tone || s.bell_samples_left > 0;
        if (!tone && s.bell_samples_left > 0) --s.bell_samples_left;
        if (!sounding) continue;
        s.phase += step;
        if (s.phase >= 1.0) s.phase -= 1.0;
        const int mixed = samples[i] + (s.phase < 0.5 ? AMPLITUDE : -AMPLITUDE);
        samples[i] = Sint16(std::clamp(mixed, -32767, 32767));
    }
}

// Without a sound device the run goes on silent, after one line saying so.
static bool no_sound(const char* what) {
    fprintf(stderr, PROGRAM_NAME ": no sound: %s: %s\n", what, SDL_GetError());
    return false;
}

bool sdl_audio_open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return no_sound("cannot start SDL audio");
    SDL_AudioSpec wanted{};
    // 44.1 kHz, or the rate the device insists on (48 kHz on some); the
    // speaker renders at whichever it gets.
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;   // about 12 ms, so a tone starts and stops promptly
    wanted.callback = fill_speaker_samples;
    SDL_AudioSpec got{};
    speaker_sound = SpeakerSound{};
    speaker_sound.bells_heard = pc_bell_count.load();
    // The callback's rate is set before the device can call it.
    speaker_sound.sample_rate = wanted.freq;
    speaker_sound.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (speaker_sound.device == 0) {
        no_sound("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Locked: the rate the device took, before the callback first runs.
    SDL_LockAudioDevice(speaker_sound.device);
    speaker_sound.sample_rate = got.freq;
    SDL_UnlockAudioDevice(speaker_sound.device);
    speaker_live_enable(true);
    SDL_PauseAudioDevice(speaker_sound.device, 0);
    return true;
}

void sdl_audio_close() {
    if (speaker_sound.device == 0) return;
    SDL_CloseAudioDevice(speaker_sound.device);
    speaker_live_enable(false);
    speaker_sound.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
