// The Atom's speaker: port C bit 2 of the 8255 drives it through one
// transistor, so what it plays is the bit's edges at their cycle times.
// Here they are kept for the live sound (a ring the audio thread empties)
// and, while a script asks for it, for a sound file; both are rendered to
// 16-bit samples at any rate (44.1 or 48 kHz) by one box filter and the
// cone's coupling (a high-pass that turns a held level into silence).
// Left out: the speaker's own resonance.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "emulator/pc/host_services.h"

struct SpeakerEdge {
    uint64_t cycle;
    bool level;
};

// The device state proper (saved and restored as is).
struct SpeakerState {
    bool level;          // port C bit 2 now
    uint64_t last_edge;  // cycle of the last change
};
extern SpeakerState speaker;

// Turns edges into samples: where it is, the level it holds, the filter.
struct SpeakerRenderer {
    double cycle;            // the start of the next sample, in processor cycles
    double cycles_per_sample;
    bool level;
    double last_input, last_output;   // the high-pass filter's memory
};

void speaker_reset(uint64_t now);
// Port C bit 2 as the 8255 drives it in cycle `now`.
void speaker_set_level(bool level, uint64_t now);

// The live sound.  The emulator tells how far it has run (and at what speed
// multiple, 0 for unpaced); the audio thread renders what lies behind that
// (speaker_live_enable and speaker_live_render, declared for the window's
// sound in host_services.h).
void speaker_publish(uint64_t now, unsigned speed);
bool speaker_live_enabled();

// The classic model's speaker: B003 bit 0 switches a 2400 Hz tone (the
// PC's), which a recording keeps as the square wave it is.
constexpr unsigned SPEAKER_CLASSIC_HZ = 2400;
void speaker_classic_tone(bool on, uint64_t now);

// Recording for a sound file: from speaker_record_start on, every edge is
// kept; speaker_record_take renders what came since the last mark (the
// start or the previous take) up to `now` and sets the mark there.
void speaker_record_start(uint64_t now, int rate);
bool speaker_recording();
std::vector<int16_t> speaker_record_take(uint64_t now);

// Render the edges (sorted by cycle) into `count` samples; the renderer
// carries on from where it stopped.  Edges before its cycle take effect at
// once.  Returns how many edges it used (those before the last sample's end).
size_t speaker_render(SpeakerRenderer& renderer, const SpeakerEdge* edges, size_t edge_count, int16_t* samples,
                    int count);
