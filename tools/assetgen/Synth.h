#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Loudness over time of one voice: a linear attack, an exponential fall towards the sustain
// level, and an exponential release after the gate closes.
struct Envelope {
    double attack = 0.005;  // seconds from 0 to full level
    double decay = 0.25;    // seconds: time constant of the fall towards sustain (0 = at once)
    double sustain = 0.0;   // level held while the gate is open, 0..1
    double release = 0.05;  // seconds: time constant of the fall after the gate closes
};

// One overtone of a tonal voice: its frequency as a multiple of the fundamental, its level and
// how much faster (> 1) or slower it dies away than the fundamental.
struct Partial {
    double ratio = 1.0;       // x fundamental
    double gain = 1.0;        // linear
    double decayScale = 1.0;  // divides the envelope's decay time
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Everything needed to render one sound event. Frequencies and filter cutoffs move from their
// start to their end value over the gate (exponentially, so sweeps sound even).
struct Voice {
    Wave wave = Wave::Sine;
    std::vector<Partial> partials{Partial{}};
    Envelope env;
    double start = 0.0;                         // seconds from the beginning of the sound
    double gate = 0.2;                          // seconds the note is held; the release follows
    double freqStart = 440;                     // Hz
    double freqEnd = 440;                       // Hz
    double duty = 0.5;                          // square wave high share, 0..1
    double gain = 1.0;                          // linear
    double pan = 0.0;                           // -1 left .. +1 right (stereo output only)
    double vibratoRate = 0;                     // Hz
    double vibratoDepth = 0;                    // semitones (peak)
    double lowpassStart = 0, lowpassEnd = 0;    // Hz; 0 = no low-pass
    double highpassStart = 0, highpassEnd = 0;  // Hz; 0 = no high-pass
    double resonance = 0.707;                   // filter Q
    unsigned noiseSeed = 1;                     // noise voices: start of the generator
};

// Interleaved float samples (-1..1 nominal) of a mono or stereo sound.
struct SampleBuffer {
    int sampleRate = 44100;      // Hz
    int channels = 1;            // 1 or 2
    std::vector<float> samples;  // frames x channels

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Additive/subtractive synthesiser: renders voices into a buffer. With wrap set, sound that
// runs past the buffer's end continues from its start, which makes loops seamless.
class Synth {
public:
    // Adds one voice into buffer (mixing, not replacing).
    static void Render(const Voice& voice, SampleBuffer& buffer, bool wrap);

    // A feedback echo (delay in seconds, feedback and wet level 0..1). With wrap set the echo is
    // run around the loop twice so its tail at the end feeds the beginning.
    static void Echo(SampleBuffer& buffer, double delay, double feedback, double wet, bool wrap);

    // Scales so the loudest sample reaches peak (0..1); silence stays silence.
    static void Normalize(SampleBuffer& buffer, double peak);

    // Short fades at both ends of a one-shot sound so it never starts or stops with a click.
    static void Declick(SampleBuffer& buffer, double seconds);

    // Frequency of a note name such as "A4", "C#5" or "Bb3" (equal temperament, A4 = 440 Hz).
    // Throws std::runtime_error for any other text.
    static double NoteFrequency(const std::string& name);

    static Wave ParseWave(const std::string& name);
};

}  // namespace assetgen
