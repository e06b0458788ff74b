/*
 * Turns a JSON recipe into a finished sample buffer. Render checks the field names, reads the
 * instruments, fixes the length of the buffer and then lets the single voices and the music add
 * their notes to it; echo, level and end treatment follow, in that order. Instruments are
 * ready-made Voice values that voices and tracks copy and adjust, so they must be read first.
 * Errors carry the recipe's name and the path of the field, which is passed down as a string
 * through the helpers.
 */
#include "SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

using nlohmann::json;

// Carries the recipe's name to the helpers so that a message reads like "name: voices[0].gain:
// expected a number". Fail never returns, which lets value-returning helpers end in it.
struct Context {
    std::string source;
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error(source + ": " + where + ": " + what);
    }
};

double Number(const Context& ctx, const json& j, const std::string& where) {
    if (!j.is_number()) {
        ctx.Fail(where, "expected a number, got " + j.dump());
    }
    return j.get<double>();
}

// Text is taken as a note name and anything else must be a number. The note parser's own error is
// rethrown with the field's place in the recipe.
double Frequency(const Context& ctx, const json& j, const std::string& where) {
    if (j.is_string()) {
        try {
            return Synth::NoteFrequency(j.get<std::string>());
        } catch (const std::exception& e) {
            ctx.Fail(where, e.what());
        }
    }
    return Number(ctx, j, where);
}

// A number or a [start, end] pair (frequencies may be note names).
void Range(const Context& ctx, const json& j, const std::string& where, double& from, double& to,
           bool frequency) {
    // Each end is read on its own, so a frequency pair may mix a note name with a number.
    auto one = [&](const json& v, const std::string& w) {
        return frequency ? Frequency(ctx, v, w) : Number(ctx, v, w);
    };
    if (j.is_array()) {
        if (j.size() != 2) {
            ctx.Fail(where, "expected [start, end]");
        }
        from = one(j[0], where + "[0]");
        to = one(j[1], where + "[1]");
    } else {
        // A single value fills both ends, which means no sweep.
        from = to = one(j, where);
    }
}

// The field names accepted in voices and instruments. ApplyVoice refuses any other, so a misspelt
// field is an error instead of being silently ignored, and a new field has to be added here as
// well as read below. "instrument" and "repeat" are not read by ApplyVoice: BaseVoice and Render
// deal with them.
const std::map<std::string, int> kVoiceKeys = {
    {"instrument", 0}, {"wave", 0},     {"partials", 0},  {"attack", 0}, {"decay", 0},
    {"sustain", 0},    {"release", 0},  {"start", 0},     {"gate", 0},   {"freq", 0},
    {"note", 0},       {"duty", 0},     {"gain", 0},      {"pan", 0},    {"vibrato", 0},
    {"lowpass", 0},    {"highpass", 0}, {"resonance", 0}, {"seed", 0},   {"repeat", 0},
    {"comment", 0}};

// Applies the fields of j on top of voice (so instruments can provide defaults).
void ApplyVoice(const Context& ctx, const json& j, const std::string& where, Voice& v) {
    if (!j.is_object()) {
        ctx.Fail(where, "expected an object");
    }
    // Names are checked before anything is applied, so v is still untouched when an unknown field
    // is reported.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!kVoiceKeys.count(it.key())) {
            ctx.Fail(where, "unknown field '" + it.key() + "'");
        }
    }
    if (j.contains("wave")) {
        try {
            v.wave = Synth::ParseWave(j["wave"].get<std::string>());
        } catch (const std::exception& e) {
            // A wave that is not text at all also ends up here, since the JSON type error is a
            // std::exception too.
            ctx.Fail(where + ".wave", e.what());
        }
    }
    if (j.contains("partials")) {
        const json& ps = j["partials"];
        if (!ps.is_array() || ps.empty()) {
            ctx.Fail(where + ".partials", "expected a list of [ratio, gain, decayScale]");
        }
        // A list of partials replaces the instrument's list as a whole; it is not added to it.
        v.partials.clear();
        for (size_t i = 0; i < ps.size(); ++i) {
            const json& p = ps[i];
            std::string w = where + ".partials[" + std::to_string(i) + "]";
            if (!p.is_array() || p.size() < 2 || p.size() > 3) {
                ctx.Fail(w, "expected [ratio, gain] or [ratio, gain, decayScale]");
            }
            Partial part;
            part.ratio = Number(ctx, p[0], w);
            part.gain = Number(ctx, p[1], w);
            part.decayScale = p.size() == 3 ? Number(ctx, p[2], w) : 1.0;
            v.partials.push_back(part);
        }
    }
    // An absent field leaves the value as it was, which is how an instrument's settings survive
    // under a voice that overrides just a few of them.
    auto num = [&](const char* key, double& out) {
        if (j.contains(key)) {
            out = Number(ctx, j[key], where + "." + key);
        }
    };
    num("attack", v.env.attack);
    num("decay", v.env.decay);
    num("sustain", v.env.sustain);
    num("release", v.env.release);
    num("start", v.start);
    num("gate", v.gate);
    num("duty", v.duty);
    num("gain", v.gain);
    num("pan", v.pan);
    num("resonance", v.resonance);
    if (j.contains("seed")) {
        v.noiseSeed = static_cast<unsigned>(Number(ctx, j["seed"], where + ".seed"));
    }
    if (j.contains("freq")) {
        Range(ctx, j["freq"], where + ".freq", v.freqStart, v.freqEnd, true);
    }
    // Writes the same two members as "freq"; being read later, "note" wins when both are given.
    if (j.contains("note")) {
        Range(ctx, j["note"], where + ".note", v.freqStart, v.freqEnd, true);
    }
    if (j.contains("lowpass")) {
        Range(ctx, j["lowpass"], where + ".lowpass", v.lowpassStart, v.lowpassEnd, false);
    }
    if (j.contains("highpass")) {
        Range(ctx, j["highpass"], where + ".highpass", v.highpassStart, v.highpassEnd, false);
    }
    if (j.contains("vibrato")) {
        // Here the pair is not a sweep: [5, 0.01] sets the rate to 5 and the depth to 0.01.
        Range(ctx, j["vibrato"], where + ".vibrato", v.vibratoRate, v.vibratoDepth, false);
    }
}

// Returns a copy of the named instrument, or a default Voice when none is named, so the caller can
// change it without touching the shared instrument. A voice that is not an object passes through
// here and is refused by ApplyVoice right after.
Voice BaseVoice(const Context& ctx, const std::map<std::string, Voice>& instruments, const json& j,
                const std::string& where) {
    Voice v;
    if (j.is_object() && j.contains("instrument")) {
        std::string name = j["instrument"].get<std::string>();
        auto it = instruments.find(name);
        if (it == instruments.end()) {
            ctx.Fail(where + ".instrument", "no instrument named '" + name + "'");
        }
        v = it->second;
    }
    return v;
}

// Reads "1/3" as 0.333... and "0.5" as it stands. RenderMusic also uses it for velocities, so a
// plain velocity of 0 is refused just as a plain length of 0 is.
double ParseBeats(const Context& ctx, const std::string& text, const std::string& where) {
    try {
        size_t slash = text.find('/');
        size_t used = 0;
        if (slash != std::string::npos) {
            double a = std::stod(text.substr(0, slash), &used);
            double b = std::stod(text.substr(slash + 1));
            // The numerator must use up all the text before the slash: in "1x/2" stod stops after
            // 1 character while the slash is at 2, so the fraction is refused.
            if (used != slash || b == 0) {
                throw std::invalid_argument("bad fraction");
            }
            return a / b;
        }
        double beats = std::stod(text, &used);
        if (used != text.size() || beats <= 0) {
            throw std::invalid_argument("bad length");
        }
        // Both the exceptions thrown above and those of stod for text that is no number or out of
        // range land in the handler below, which gives them one common message.
        return beats;
    } catch (const std::exception&) {
        ctx.Fail(where, "'" + text + "' is not a length in beats (like 1, 0.5 or 1/3)");
    }
}

// Renders the "music" section: patterns of notes played by instruments on a fixed grid.
void RenderMusic(const Context& ctx, const json& music,
                 const std::map<std::string, Voice>& instruments, SampleBuffer& buffer) {
    const double tempo = Number(ctx, music.at("tempo"), "music.tempo");
    const double beatsPerBar = music.contains("beatsPerBar")
                                   ? Number(ctx, music["beatsPerBar"], "music.beatsPerBar")
                                   : 4.0;
    const double bars = Number(ctx, music.at("bars"), "music.bars");
    // At a tempo of 120 a beat lasts 0.5 seconds.
    const double secondsPerBeat = 60.0 / tempo;
    const double loopBeats = bars * beatsPerBar;
    const json& patterns = music.at("patterns");
    const json& tracks = music.at("tracks");
    for (size_t t = 0; t < tracks.size(); ++t) {
        const json& track = tracks[t];
        const std::string tw = "music.tracks[" + std::to_string(t) + "]";
        // The track supplies the instrument and its own few settings; the voice fields themselves
        // come from the instrument.
        Voice base = BaseVoice(ctx, instruments, track, tw);
        const double gain = track.contains("gain") ? Number(ctx, track["gain"], tw + ".gain") : 1.0;
        // A track's pan replaces that of the instrument, whereas its gain is multiplied with the
        // instrument's further down.
        const double pan =
            track.contains("pan") ? Number(ctx, track["pan"], tw + ".pan") : base.pan;
        // At 120 beats per minute a one-beat note lasts 0.5 seconds, and the default scale of 0.9
        // holds its gate for 0.45, leaving a gap before the next note.
        const double gateScale =
            track.contains("gateScale") ? Number(ctx, track["gateScale"], tw + ".gateScale") : 0.9;
        const double transpose =
            track.contains("transpose") ? Number(ctx, track["transpose"], tw + ".transpose") : 0.0;
        const bool fixedPitch = track.value("fixedPitch", false);
        // Runs on through the whole sequence without restarting at a pattern, so it gives each
        // note's place in the piece.
        double beat = 0.0;
        // Each track counts its noise seeds from its own base: the first note of track 0 gets
        // 1001, that of track 1 gets 2001. The numbers depend on nothing but the recipe, so the
        // same recipe gives the same seeds.
        unsigned seed = 1000u * static_cast<unsigned>(t + 1);
        for (const json& name : track.at("sequence")) {
            const std::string pname = name.get<std::string>();
            // This check must come before the lookup below, because operator[] on a const JSON
            // object may not be used with a missing key.
            if (!patterns.contains(pname)) {
                ctx.Fail(tw + ".sequence", "no pattern named '" + pname + "'");
            }
            const std::string pw = "music.patterns." + pname;
            std::istringstream tokens(patterns[pname].get<std::string>());
            double barStart = beat;
            for (std::string tok; tokens >> tok;) {
                if (tok == "|") {
                    // Compared with a tolerance because lengths such as 1/3 do not add up exactly
                    // in binary. A "|" closes the bar before it, so one at the very start of a
                    // pattern, or two in a row, reports a bar of 0 beats.
                    if (std::abs(beat - barStart - beatsPerBar) > 1e-6) {
                        std::ostringstream msg;
                        msg << "a bar holds " << (beat - barStart) << " beats, expected "
                            << beatsPerBar;
                        ctx.Fail(pw, msg.str());
                    }
                    barStart = beat;
                    continue;
                }
                size_t colon = tok.find(':');
                if (colon == std::string::npos) {
                    ctx.Fail(pw, "'" + tok + "' is not NOTE:BEATS");
                }
                std::string pitch = tok.substr(0, colon);
                std::string rest = tok.substr(colon + 1);
                double velocity = 1.0;
                if (size_t at = rest.find('@'); at != std::string::npos) {
                    velocity = ParseBeats(ctx, rest.substr(at + 1), pw + " velocity of " + tok);
                    rest.resize(at);
                }
                const double beats = ParseBeats(ctx, rest, pw + " note " + tok);
                // A rest, written "r", renders nothing but still moves the beat forward below.
                if (pitch != "r") {
                    std::istringstream chord(pitch);
                    for (std::string note; std::getline(chord, note, '+');) {
                        // Every note of a chord starts from a fresh copy of the instrument and
                        // shares start and gate; just the pitch and the noise seed differ.
                        Voice v = base;
                        v.start = beat * secondsPerBeat;
                        v.gate = beats * secondsPerBeat * gateScale;
                        v.gain = base.gain * gain * velocity;
                        v.pan = pan;
                        v.noiseSeed = ++seed;
                        // With fixedPitch the note text is not interpreted and the instrument
                        // keeps its own frequencies.
                        if (!fixedPitch) {
                            double f = 0;
                            try {
                                f = Synth::NoteFrequency(note);
                            } catch (const std::exception& e) {
                                ctx.Fail(pw, e.what());
                            }
                            // Twelve semitones double the frequency: 440 Hz transposed by 12
                            // becomes 880 Hz.
                            f *= std::pow(2.0, transpose / 12.0);
                            // Keep any sweep of the instrument relative to the note.
                            const double ratio = base.freqEnd / base.freqStart;
                            v.freqStart = f;
                            v.freqEnd = f * ratio;
                        }
                        Synth::Render(v, buffer, true);
                    }
                }
                // Advances once per token, after all notes of the chord, so they sound together.
                beat += beats;
            }
            // Two endings are accepted: 0 beats since the last "|", when the pattern closes with
            // one, or a full bar without it.
            if (std::abs(beat - barStart) > 1e-6 &&
                std::abs(beat - barStart - beatsPerBar) > 1e-6) {
                std::ostringstream msg;
                msg << "the last bar holds " << (beat - barStart) << " beats, expected "
                    << beatsPerBar;
                ctx.Fail(pw, msg.str());
            }
        }
        // Each track has to fill the loop exactly: 2 bars of 4 beats need patterns adding up to 8.
        // A shorter or longer track would drift from the loop length that Render used to size the
        // buffer.
        if (std::abs(beat - loopBeats) > 1e-6) {
            std::ostringstream msg;
            msg << "the sequence lasts " << beat << " beats but the loop has " << loopBeats;
            ctx.Fail(tw, msg.str());
        }
    }
}

}  // namespace

SampleBuffer SoundRecipe::RenderFile(const std::filesystem::path& file, bool& loop) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot open recipe '" + file.string() + "'");
    }
    json recipe;
    try {
        recipe = json::parse(in, nullptr, true, true);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    return Render(recipe, file.string(), loop);
}

// loop is an output: it is set from the recipe, or from a default that depends on the kind of
// sound, and the value passed in is not read.
SampleBuffer SoundRecipe::Render(const json& recipe, const std::string& source, bool& loop) {
    Context ctx{source};
    try {
        static const char* kTopKeys[] = {"comment", "sampleRate", "channels", "duration",
                                         "loop",    "peak",       "echo",     "instruments",
                                         "voices",  "music"};
        // As with the voice fields, a misspelt name at the top level is an error rather than a
        // setting that quietly has no effect.
        for (auto it = recipe.begin(); it != recipe.end(); ++it) {
            if (std::find(std::begin(kTopKeys), std::end(kTopKeys), it.key()) ==
                std::end(kTopKeys)) {
                ctx.Fail("recipe", "unknown field '" + it.key() + "'");
            }
        }
        SampleBuffer buffer;
        buffer.sampleRate = recipe.value("sampleRate", 44100);
        buffer.channels = recipe.value("channels", 1);
        if (buffer.channels != 1 && buffer.channels != 2) {
            ctx.Fail("channels", "must be 1 or 2");
        }
        std::map<std::string, Voice> instruments;
        if (recipe.contains("instruments")) {
            for (auto it = recipe["instruments"].begin(); it != recipe["instruments"].end(); ++it) {
                Voice v;
                ApplyVoice(ctx, it.value(), "instruments." + it.key(), v);
                instruments[it.key()] = v;
            }
        }
        double duration = 0.0;
        const bool isMusic = recipe.contains("music");
        if (isMusic) {
            const json& m = recipe["music"];
            // Music derives its length from the grid: 8 bars of 4 beats at tempo 120 last 8 * 4 *
            // 60 / 120 = 16 seconds. The bars are counted the same way in RenderMusic, so the two
            // defaults of 4 beats per bar must stay equal. A "duration" field is not read in this
            // case.
            duration =
                Number(ctx, m.at("bars"), "music.bars") *
                (m.contains("beatsPerBar") ? Number(ctx, m["beatsPerBar"], "music.beatsPerBar")
                                           : 4.0) *
                60.0 / Number(ctx, m.at("tempo"), "music.tempo");
            loop = recipe.value("loop", true);
        } else {
            duration = Number(ctx, recipe.at("duration"), "duration");
            loop = recipe.value("loop", false);
        }
        // Bounds the allocation that follows. It also stops a tempo of 0 with a positive number of
        // bars, which makes the duration infinite.
        if (duration <= 0 || duration > 120) {
            ctx.Fail("duration", "must be between 0 and 120 seconds");
        }
        // Frames are rounded before multiplying by the channels, so the buffer holds whole frames:
        // 0.5 seconds at 44100 Hz is 22050 frames, or 44100 floats in stereo.
        buffer.samples.assign(
            static_cast<size_t>(std::llround(duration * buffer.sampleRate)) * buffer.channels,
            0.0f);

        if (recipe.contains("voices")) {
            const json& voices = recipe["voices"];
            for (size_t i = 0; i < voices.size(); ++i) {
                const std::string w = "voices[" + std::to_string(i) + "]";
                Voice v = BaseVoice(ctx, instruments, voices[i], w);
                // Applied over the instrument's copy, so the voice's own fields take precedence.
                ApplyVoice(ctx, voices[i], w, v);
                int count = 1;
                double every = 0, semitones = 0, gainStep = 0;
                if (voices[i].contains("repeat")) {
                    const json& r = voices[i]["repeat"];
                    count = r.value("count", 1);
                    every = r.contains("every") ? Number(ctx, r["every"], w + ".repeat.every") : 0;
                    semitones = r.value("semitones", 0.0);
                    gainStep = r.value("gainStep", 0.0);
                }
                // With count 3, every 0.1, semitones 12 and gainStep -0.25, the copies start 0,
                // 0.1 and 0.2 seconds after the voice's start, at 1, 2 and 4 times its frequency
                // and 1, 0.75 and 0.5 times its gain. A count of 0 renders nothing.
                for (int k = 0; k < count; ++k) {
                    Voice rv = v;
                    rv.start += k * every;
                    const double shift = std::pow(2.0, semitones * k / 12.0);
                    rv.freqStart *= shift;
                    rv.freqEnd *= shift;
                    // Stops at silence: a long falling series would otherwise reach negative
                    // factors, which turn the waveform upside down and grow louder again.
                    rv.gain *= std::max(0.0, 1.0 + gainStep * k);
                    // Gives each copy its own noise seed while the first keeps the voice's, so
                    // repeated noise bursts are not identical.
                    rv.noiseSeed = v.noiseSeed + static_cast<unsigned>(k) * 7919u;
                    Synth::Render(rv, buffer, loop);
                }
            }
        }
        if (isMusic) {
            RenderMusic(ctx, recipe["music"], instruments, buffer);
        }
        // Runs once over the whole mix, after voices and music are both in the buffer.
        if (recipe.contains("echo")) {
            const json& e = recipe["echo"];
            Synth::Echo(buffer, Number(ctx, e.at("delay"), "echo.delay"),
                        Number(ctx, e.at("feedback"), "echo.feedback"),
                        Number(ctx, e.at("wet"), "echo.wet"), loop);
        }
        // Comes after the echo, because the echo changes the samples and with them the peak.
        Synth::Normalize(buffer,
                         recipe.contains("peak") ? Number(ctx, recipe["peak"], "peak") : 0.8);
        // In a loop the last sample is followed by the first, so its ends are left as rendered.
        if (!loop) {
            Synth::Declick(buffer, 0.002);
        }
        return buffer;
    } catch (const json::exception& e) {
        // Covers missing required fields and wrong types met by at, value and get. Errors raised
        // through Fail are not JSON exceptions and pass by with their message unchanged.
        throw std::runtime_error(source + ": " + e.what());
    }
}

}  // namespace assetgen
