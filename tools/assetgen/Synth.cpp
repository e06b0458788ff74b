/*
 * Generates sound from voice descriptions and finishes the mix. Render adds one voice at a time to
 * a buffer whose length, rate and channel count the caller has set; it never grows the buffer. For
 * each frame it derives pitch and envelope from the time since the voice began, sums the partials
 * or draws noise, filters the result and mixes it in. Echo, Normalize and Declick then rework the
 * whole buffer in place, so Normalize has to follow any step that can raise the peak.
 * NoteFrequency and ParseWave turn text into voice settings.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Removes the step discontinuity of naive saw and square waves (polyBLEP), which would
// otherwise alias into harsh whistles at higher notes.
double PolyBlep(double phase, double dt) {
    if (phase < dt) {
        double t = phase / dt;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - dt) {
        double t = (phase - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// RBJ cookbook biquad, direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Set(bool highpass, double cutoff, double q, double sampleRate) {
        // Keeps the cutoff clear of zero and of half the sample rate: at 44100 Hz the upper limit
        // is 19845 Hz. A sweep that begins at 0 therefore starts filtering at 10 Hz.
        cutoff = std::clamp(cutoff, 10.0, sampleRate * 0.45);
        double w = kTwoPi * cutoff / sampleRate;
        double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        if (highpass) {
            // Coefficients are divided by a0 here, so Run needs no division per sample.
            b0 = (1.0 + cw) / 2.0 / a0;
            b1 = -(1.0 + cw) / a0;
        } else {
            b0 = (1.0 - cw) / 2.0 / a0;
            b1 = (1.0 - cw) / a0;
        }
        b2 = b0;
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Moves by equal ratios, so 200 to 800 Hz passes 400 at the halfway point, not 500. A ratio needs
// two positive ends; with a zero or negative end the move is linear.
double Sweep(double from, double to, double u) {
    if (from <= 0 || to <= 0) {
        return from + (to - from) * u;
    }
    return from * std::pow(to / from, u);
}

// Envelope level at t seconds, without the release. After the attack the distance to sustain
// shrinks by a factor e per time constant: with sustain 0.2 the level is about 0.49 one constant
// later. A decayScale of 2 halves that constant, and the lower bound on it prevents a division by
// zero.
double Level(const Envelope& env, double decayScale, double t) {
    if (t < env.attack) {
        return env.attack > 0 ? t / env.attack : 1.0;
    }
    const double d = env.decay / std::max(decayScale, 1e-6);
    if (d <= 0) {
        return env.sustain;
    }
    return env.sustain + (1.0 - env.sustain) * std::exp(-(t - env.attack) / d);
}

}  // namespace

void Synth::Render(const Voice& voice, SampleBuffer& buffer, bool wrap) {
    const size_t frames = buffer.Frames();
    if (frames == 0) {
        return;
    }
    const double sr = buffer.sampleRate;
    const double release = std::max(voice.env.release, 0.0);
    const double length = voice.gate + release * 7.0;  // the release tail reaches about -60 dB
    const auto first = static_cast<long long>(std::llround(voice.start * sr));
    const auto count = static_cast<long long>(std::ceil(length * sr));
    // Constant-power panning: the squares of both gains add up to 1. Centre gives about 0.707 on
    // each side, and -1 gives 1 left and 0 right.
    const double leftGain = std::cos((voice.pan + 1.0) * std::numbers::pi / 4.0);
    const double rightGain = std::sin((voice.pan + 1.0) * std::numbers::pi / 4.0);

    std::vector<double> phases(voice.partials.size(), 0.0);
    // The generator below can never leave zero, so a zero seed is replaced by 1.
    unsigned noise = voice.noiseSeed ? voice.noiseSeed : 1u;
    Biquad low, high;
    const bool useLow = voice.lowpassStart > 0 || voice.lowpassEnd > 0;
    const bool useHigh = voice.highpassStart > 0 || voice.highpassEnd > 0;

    for (long long i = 0; i < count; ++i) {
        long long index = first + i;
        if (index < 0) {
            continue;
        }
        if (index >= static_cast<long long>(frames)) {
            if (!wrap) {
                break;
            }
            // A voice longer than the buffer goes round as often as needed and mixes over its own
            // earlier part.
            index %= static_cast<long long>(frames);
        }
        const double t = static_cast<double>(i) / sr;
        // Sweep position over the gate. It stays at 1 afterwards, so the release keeps the end
        // pitch and cutoffs; a zero gate uses the end values from the first frame.
        const double u = voice.gate > 0 ? std::clamp(t / voice.gate, 0.0, 1.0) : 1.0;
        double freq = Sweep(voice.freqStart, voice.freqEnd, u);
        if (voice.vibratoDepth != 0 && voice.vibratoRate > 0) {
            // Depth is in semitones, twelve to a doubling: a depth of 1 swings 440 Hz up to about
            // 466 Hz at the peak.
            freq *=
                std::pow(2.0, voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoRate * t) / 12.0);
        }
        // Filter coefficients need costly trigonometry, so they are renewed every 16 frames, about
        // 0.36 ms at 44100 Hz.
        if (i % 16 == 0) {
            if (useLow) {
                low.Set(false, Sweep(voice.lowpassStart, voice.lowpassEnd, u), voice.resonance, sr);
            }
            if (useHigh) {
                high.Set(true, Sweep(voice.highpassStart, voice.highpassEnd, u), voice.resonance,
                         sr);
            }
        }
        // The release starts from wherever each partial's own envelope stands at the gate.
        const double releaseLevel = t < voice.gate ? 1.0
                                    : release > 0  ? std::exp(-(t - voice.gate) / release)
                                                   : 0.0;
        double sample = 0.0;
        if (voice.wave == Wave::Noise) {
            // A xorshift generator: each step depends on the previous state, so the same seed
            // repeats the same noise. The division below maps the result to the range -1 to 1.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            double white = static_cast<double>(noise) / 4294967295.0 * 2.0 - 1.0;
            sample = white * Level(voice.env, 1.0, std::min(t, voice.gate)) * releaseLevel;
        } else {
            for (size_t k = 0; k < voice.partials.size(); ++k) {
                const Partial& p = voice.partials[k];
                const double f = freq * p.ratio;
                const double dt = f / sr;
                if (dt >= 0.5) {
                    continue;  // above the Nyquist frequency
                }
                // The phase is accumulated per partial instead of computed from t, because the
                // frequency may change from frame to frame and f times t would then jump.
                double& ph = phases[k];
                double w = 0.0;
                switch (voice.wave) {
                    case Wave::Sine:
                        w = std::sin(kTwoPi * ph);
                        break;
                    case Wave::Triangle:
                        w = 4.0 * std::abs(ph - 0.5) - 1.0;
                        break;
                    case Wave::Saw:
                        w = 2.0 * ph - 1.0 - PolyBlep(ph, dt);
                        break;
                    case Wave::Square: {
                        // The wave rises at phase 0 and falls at duty, so it needs two corrections
                        // of opposite sign. Adding 1 - duty moves the falling edge to 0, where
                        // PolyBlep expects it: with duty 0.25, phase 0.25 becomes 1.25 - 0.25 =
                        // 1.0, which wraps to 0.
                        w = (ph < voice.duty ? 1.0 : -1.0) + PolyBlep(ph, dt) -
                            PolyBlep(std::fmod(ph + 1.0 - voice.duty, 1.0), dt);
                        break;
                    }
                    case Wave::Noise:
                        break;
                }
                // Time is held at the gate, so the envelope freezes there and releaseLevel does
                // the rest. With an attack of 0.1 s and a gate of 0.05 s, the release falls from
                // 0.5, not from full level.
                sample += p.gain * w * Level(voice.env, p.decayScale, std::min(t, voice.gate));
                ph += dt;
                // Keeps the phase between 0 and 1, the range the wave formulas and PolyBlep
                // assume.
                ph -= std::floor(ph);
            }
            sample *= releaseLevel;
        }
        if (useLow) {
            sample = low.Run(sample);
        }
        if (useHigh) {
            sample = high.Run(sample);
        }
        sample *= voice.gain;
        if (buffer.channels == 2) {
            buffer.samples[index * 2] += static_cast<float>(sample * leftGain);
            buffer.samples[index * 2 + 1] += static_cast<float>(sample * rightGain);
        } else {
            buffer.samples[index] += static_cast<float>(sample);
        }
    }
}

// Leaves the buffer unchanged when the delay rounds to zero frames or reaches the buffer's length.
// The buffer keeps its size, so without wrap repeats past the end are lost. With feedback 0.5 and
// wet 0.4, successive repeats have levels 0.4, 0.2 and 0.1.
void Synth::Echo(SampleBuffer& buffer, double delay, double feedback, double wet, bool wrap) {
    const size_t frames = buffer.Frames();
    const auto d = static_cast<size_t>(std::llround(delay * buffer.sampleRate));
    if (frames == 0 || d == 0 || d >= frames || wet <= 0) {
        return;
    }
    const int ch = buffer.channels;
    for (int c = 0; c < ch; ++c) {
        // Channels are processed separately, and the echo is built from an untouched copy, so no
        // pass feeds on samples already mixed.
        std::vector<double> dry(frames), echo(frames, 0.0);
        for (size_t i = 0; i < frames; ++i) {
            dry[i] = buffer.samples[i * ch + c];
        }
        // Around a loop the echo of the end must land at the start: a few passes let the
        // circular feedback settle.
        const int passes = wrap ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < frames; ++i) {
                if (i < d && !wrap) {
                    continue;
                }
                // Adding frames before subtracting keeps the unsigned index from underflowing:
                // with 1000 frames and a delay of 300, frame 100 reads frame 800.
                size_t j = (i + frames - d) % frames;
                echo[i] = dry[j] + feedback * echo[j];
            }
        }
        for (size_t i = 0; i < frames; ++i) {
            buffer.samples[i * ch + c] = static_cast<float>(dry[i] + wet * echo[i]);
        }
    }
}

// Quiet sound is raised and loud sound lowered by one common factor, which keeps the balance
// between channels: a loudest sample of 0.5 and a peak of 0.9 give 1.8. Near silence is left
// alone, avoiding a division by almost zero.
void Synth::Normalize(SampleBuffer& buffer, double peak) {
    float loudest = 0.0f;
    for (float s : buffer.samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    if (loudest <= 1e-9f) {
        return;
    }
    const auto scale = static_cast<float>(peak / loudest);
    for (float& s : buffer.samples) {
        s *= scale;
    }
}

void Synth::Declick(SampleBuffer& buffer, double seconds) {
    const size_t frames = buffer.Frames();
    // Each fade takes at most half the sound, so the two never overlap. If n is 0 the loop does
    // not run, and neither does the division by n.
    const size_t n = std::min(frames / 2, static_cast<size_t>(seconds * buffer.sampleRate));
    for (size_t i = 0; i < n; ++i) {
        const auto k = static_cast<float>(static_cast<double>(i) / n);
        for (int c = 0; c < buffer.channels; ++c) {
            buffer.samples[i * buffer.channels + c] *= k;
            buffer.samples[(frames - 1 - i) * buffer.channels + c] *= k;
        }
    }
}

double Synth::NoteFrequency(const std::string& name) {
    // Semitones above C, indexed from 'A'. Octave numbers change at C, so A and B are the highest
    // notes of their octave.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw std::runtime_error("'" + name + "' is not a note name like C5, F#4 or Bb3");
    }
    int semitone = kSemitone[name[0] - 'A'];
    size_t pos = 1;
    if (name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    int octave = 0;
    try {
        size_t used = 0;
        octave = std::stoi(name.substr(pos), &used);
        if (used != name.size() - pos) {
            throw std::invalid_argument("trailing text");
        }
    } catch (const std::exception&) {
        throw std::runtime_error("'" + name + "' is not a note name like C5, F#4 or Bb3");
    }
    // A4 gives 12 * 5 + 9 = 69 and so 440 Hz; Bb3 gives 12 * 4 + 10 = 58, about 233.1 Hz.
    // Accidentals may cross the octave: Cb4 gives 59, the same as B3.
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Names must match exactly, in lower case; other text throws with the accepted names listed.
Wave Synth::ParseWave(const std::string& name) {
    if (name == "sine")
        return Wave::Sine;
    if (name == "triangle")
        return Wave::Triangle;
    if (name == "square")
        return Wave::Square;
    if (name == "saw")
        return Wave::Saw;
    if (name == "noise")
        return Wave::Noise;
    throw std::runtime_error("unknown wave '" + name + "' (sine, triangle, square, saw, noise)");
}

}  // namespace assetgen
