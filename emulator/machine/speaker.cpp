// The speaker's edges, the live ring between the emulator thread and the
// audio thread (one writer, one reader, no lock), and the renderer.
#include "emulator/machine/speaker.h"

#include <algorithm>

SpeakerState speaker;

namespace {
constexpr double AMPLITUDE = 8000.0;   // a small speaker, not a full-scale signal
// The coupling's high-pass, about 30 Hz at 44.1 kHz: a held level fades
// to silence within a few tens of milliseconds, a tone keeps its shape.
constexpr double HIGH_PASS = 0.996;
constexpr uint32_t RING_EDGES = 1u << 15;   // a second of a 16 kHz tone
// The audio thread plays this far behind what the emulator has published,
// and jumps ahead when it falls further behind than the second figure.
constexpr double LIVE_LATENCY_SECONDS = 0.03;
constexpr double LIVE_MAX_LAG_SECONDS = 0.15;

struct LiveRing {
    std::atomic<bool> enabled;
    SpeakerEdge edges[RING_EDGES];
    std::atomic<uint32_t> head;   // written by the emulator
    std::atomic<uint32_t> tail;   // written by the audio thread
    std::atomic<uint64_t> published;
    std::atomic<unsigned> speed;
    SpeakerRenderer renderer;     // the audio thread's
    bool started;
};
LiveRing live;

// Edges are rendered as they come, a batch at a time, so a long run
// between two takes keeps samples (88 KB a second of Atom time), not edges.
constexpr size_t RECORD_BATCH = 4096;

struct Recording {
    bool on;
    int rate;
    SpeakerRenderer renderer;  // where the samples so far end
    std::vector<int16_t> samples;
    std::vector<SpeakerEdge> edges;   // not yet rendered
    bool tone;                 // the classic tone sounds
    double tone_next;          // cycle of its next edge
    bool tone_level;
};
Recording recording;

// Render the samples that the kept edges fully decide.
void record_flush() {
    SpeakerRenderer& r = recording.renderer;
    double last = double(recording.edges.back().cycle);
    if (last <= r.cycle) return;
    size_t count = size_t((last - r.cycle) / r.cycles_per_sample);
    size_t start = recording.samples.size();
    recording.samples.resize(start + count);
    size_t used = speaker_render(r, recording.edges.data(), recording.edges.size(), recording.samples.data() + start,
                                 int(count));
    recording.edges.erase(recording.edges.begin(), recording.edges.begin() + long(used));
}

void record_edge(SpeakerEdge edge) {
    recording.edges.push_back(edge);
    if (recording.edges.size() >= RECORD_BATCH) record_flush();
}
}  // namespace

void speaker_reset(uint64_t now) {
    speaker = SpeakerState{false, now};
    if (recording.on) speaker_record_start(now, recording.rate);
}

void speaker_set_level(bool level, uint64_t now) {
    if (level == speaker.level) return;
    speaker.level = level;
    speaker.last_edge = now;
    if (recording.on) record_edge({now, level});
    if (live.enabled.load(std::memory_order_relaxed)) {
        uint32_t head = live.head.load(std::memory_order_relaxed);
        // A full ring (no audio thread reading) drops the edge.
        if (head - live.tail.load(std::memory_order_acquire) < RING_EDGES) {
            live.edges[head % RING_EDGES] = {now, level};
            live.head.store(head + 1, std::memory_order_release);
        }
    }
}

size_t speaker_render(SpeakerRenderer& r, const SpeakerEdge* edges, size_t edge_count, int16_t* samples, int count) {
    size_t next = 0;
    for (int i = 0; i < count; i++) {
        double start = r.cycle, end = r.cycle + r.cycles_per_sample;
        // The share of the sample's span for which the level was high.
        double high = 0.0, at = start;
        while (next < edge_count && double(edges[next].cycle) < end) {
            double edge = std::max(double(edges[next].cycle), start);
            if (r.level) high += edge - at;
            at = edge;
            r.level = edges[next].level;
            next++;
        }
        if (r.level) high += end - at;
        double input = AMPLITUDE * (2.0 * high / r.cycles_per_sample - 1.0);
        double output = input - r.last_input + HIGH_PASS * r.last_output;
        r.last_input = input;
        r.last_output = output;
        samples[i] = int16_t(std::clamp(output, -32767.0, 32767.0));
        r.cycle = end;
    }
    return next;
}

void speaker_live_enable(bool on) {
    live.head.store(0);
    live.tail.store(0);
    live.started = false;
    live.enabled.store(on);
}

bool speaker_live_enabled() { return live.enabled.load(std::memory_order_relaxed); }

void speaker_publish(uint64_t now, unsigned speed) {
    live.speed.store(speed, std::memory_order_relaxed);
    live.published.store(now, std::memory_order_release);
}

void speaker_live_render(int16_t* samples, int count, int rate) {
    unsigned speed = live.speed.load(std::memory_order_relaxed);
    double per_second = double(std::max(1u, speed)) * 1e6;
    double published = double(live.published.load(std::memory_order_acquire));
    SpeakerRenderer& r = live.renderer;
    r.cycles_per_sample = per_second / rate;
    if (!live.started || published - r.cycle > LIVE_MAX_LAG_SECONDS * per_second) {
        // Silence at the level held: no step into the filter at the start.
        if (!live.started) r = SpeakerRenderer{0, per_second / rate, false, -AMPLITUDE, 0};
        r.cycle = std::max(0.0, published - LIVE_LATENCY_SECONDS * per_second);
        live.started = true;
    }
    // The edges that fall inside this buffer, taken out of the ring in order.
    SpeakerEdge edges[1024];
    double end = r.cycle + count * r.cycles_per_sample;
    int rendered = 0;
    while (rendered < count) {
        size_t taken = 0;
        uint32_t tail = live.tail.load(std::memory_order_relaxed);
        uint32_t head = live.head.load(std::memory_order_acquire);
        while (tail != head && taken < 1024 && double(live.edges[tail % RING_EDGES].cycle) < end)
            edges[taken++] = live.edges[tail++ % RING_EDGES];
        live.tail.store(tail, std::memory_order_release);
        // With a full batch, render just past its last edge and fetch again.
        int part = count - rendered;
        if (taken == 1024) {
            part = int((double(edges[taken - 1].cycle) - r.cycle) / r.cycles_per_sample) + 1;
            part = std::clamp(part, 1, count - rendered);
        }
        speaker_render(r, edges, taken, samples + rendered, part);
        rendered += part;
    }
}

namespace {
// The classic tone's edges from its next one up to `until`.
void tone_edges(uint64_t until) {
    const double half = 1e6 / (2.0 * SPEAKER_CLASSIC_HZ);
    while (recording.tone_next < double(until)) {
        recording.tone_level = !recording.tone_level;
        record_edge({uint64_t(recording.tone_next), recording.tone_level});
        recording.tone_next += half;
    }
}
}  // namespace

void speaker_classic_tone(bool on, uint64_t now) {
    if (!recording.on || on == recording.tone) return;
    if (on) {
        recording.tone_next = double(now);
        recording.tone_level = false;
    } else {
        tone_edges(now);
        if (recording.tone_level) record_edge({now, false});
        recording.tone_level = false;
    }
    recording.tone = on;
}

void speaker_record_start(uint64_t now, int rate) {
    recording.on = true;
    recording.rate = rate;
    recording.tone = false;
    recording.edges.clear();
    recording.samples.clear();
    SpeakerRenderer& r = recording.renderer;
    r = SpeakerRenderer{double(now), 1e6 / rate, speaker.level, 0, 0};
    // The first sample starts at the level held, not at a jump from silence.
    r.last_input = AMPLITUDE * (speaker.level ? 1.0 : -1.0);
}

bool speaker_recording() { return recording.on; }

std::vector<int16_t> speaker_record_take(uint64_t now) {
    if (recording.tone) tone_edges(now);
    SpeakerRenderer& r = recording.renderer;
    if (double(now) > r.cycle) {
        size_t count = size_t((double(now) - r.cycle) / r.cycles_per_sample);
        size_t start = recording.samples.size();
        recording.samples.resize(start + count);
        speaker_render(r, recording.edges.data(), recording.edges.size(), recording.samples.data() + start, int(count));
    }
    // Edges inside the last part-sample are the next take's.
    std::vector<SpeakerEdge> left;
    for (const SpeakerEdge& edge : recording.edges)
        if (double(edge.cycle) >= r.cycle) left.push_back(edge);
    recording.edges.swap(left);
    std::vector<int16_t> samples;
    samples.swap(recording.samples);
    return samples;
}
