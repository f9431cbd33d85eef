// cues.cpp: small additive synthesis. Every note has a soft attack and an exponential decay, and the
// whole cue is faded to exact silence at both ends, so that no click is heard when playback starts or stops.
#include "cues.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr double Pi = 3.14159265358979323846;
// About -7 dBFS: loud enough to hear over the game, far from clipping.
constexpr double Peak = 0.45;

struct Note {
    double start;   // seconds
    double freq;    // Hz
    double length;  // seconds, before the release
    double gain;
    double decay;        // per second
    double bright;       // weight of the upper partials
    double glide = 0.0;  // relative pitch change per second
};

using Buffer = std::vector<double>;

// Equal-tempered pitches (A4 = 440 Hz), written out: a pow() of constants could be folded by the compiler
// in one build type and computed by the C library in another, and the files must not differ by a bit.
double Midi(int n) {
    switch (n) {
    case 60: return 261.6256;   // C4
    case 63: return 311.1270;   // E flat 4
    case 67: return 391.9954;   // G4
    case 72: return 523.2511;   // C5
    case 76: return 659.2551;   // E5
    case 79: return 783.9909;   // G5
    case 84: return 1046.5023;  // C6
    }
    return 440.0;
}

void AddNote(Buffer& out, const Note& n) {
    const int first = int(n.start * SampleRate);
    const int count = int(n.length * SampleRate);
    const double attack = 0.006;
    const double release = std::min(0.04, n.length / 3.0);
    double phase = 0.0;
    for (int i = 0; i < count && first + i < int(out.size()); ++i) {
        const double t = double(i) / SampleRate;
        double env = std::exp(-n.decay * t);
        if (t < attack) env *= 0.5 - 0.5 * std::cos(Pi * t / attack);
        const double untilEnd = n.length - t;
        if (untilEnd < release) env *= 0.5 - 0.5 * std::cos(Pi * untilEnd / release);
        const double f = n.freq * (1.0 + n.glide * t);
        phase += 2.0 * Pi * f / SampleRate;
        // A bell-like tone: the fundamental, a soft octave and a faint fifth above it,
        // the upper partials dying away faster than the body.
        const double upper = std::exp(-2.5 * n.decay * t);
        const double v =
            std::sin(phase) + n.bright * upper * (0.45 * std::sin(2.0 * phase) + 0.18 * std::sin(3.0 * phase));
        out[size_t(first + i)] += n.gain * env * v;
    }
}

std::vector<int16_t> Finish(Buffer buf) {
    // Fade both ends to zero; then scale to the target peak.
    const int fadeIn = int(0.004 * SampleRate);
    const int fadeOut = int(0.02 * SampleRate);
    const int n = int(buf.size());
    for (int i = 0; i < fadeIn && i < n; ++i) buf[size_t(i)] *= double(i) / fadeIn;
    for (int i = 0; i < fadeOut && i < n; ++i) buf[size_t(n - 1 - i)] *= double(i) / fadeOut;
    double peak = 0.0;
    for (double v : buf) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0.0 ? Peak / peak : 0.0;
    std::vector<int16_t> out;
    out.reserve(buf.size());
    for (double v : buf) out.push_back(int16_t(std::lround(v * scale * 32767.0)));
    return out;
}

Buffer Silence(double seconds) { return Buffer(size_t(seconds * SampleRate), 0.0); }

}  // namespace

std::vector<int16_t> RowsRemovedCue() {
    // A quick rising arpeggio in C major that rings out on the octave.
    Buffer buf = Silence(0.62);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        AddNote(buf, {0.055 * i, Midi(notes[i]), i == 3 ? 0.45 : 0.22, i == 3 ? 0.9 : 0.7, i == 3 ? 5.0 : 9.0, 0.8});
    return Finish(buf);
}

std::vector<int16_t> SettledCue() {
    // A short, low, wooden knock with a slight downward bend.
    Buffer buf = Silence(0.09);
    AddNote(buf, {0.0, 196.0, 0.09, 1.0, 38.0, 0.9, -1.2});
    AddNote(buf, {0.0, 392.0, 0.05, 0.35, 60.0, 0.3});
    return Finish(buf);
}

std::vector<int16_t> RecordsCue() {
    // A small fanfare: a rising figure, then a held major chord.
    Buffer buf = Silence(1.2);
    AddNote(buf, {0.00, Midi(67), 0.16, 0.6, 6.0, 0.7});
    AddNote(buf, {0.12, Midi(72), 0.16, 0.6, 6.0, 0.7});
    const int chord[] = {72, 76, 79, 84};
    for (int n : chord) AddNote(buf, {0.26, Midi(n), 0.92, 0.45, 3.2, 0.6});
    return Finish(buf);
}

std::vector<int16_t> CueSamples(game::SoundCue cue) {
    switch (cue) {
    case game::SoundCue::RowsRemoved: return RowsRemovedCue();
    case game::SoundCue::PieceSettled: return SettledCue();
    case game::SoundCue::RecordsShown: return RecordsCue();
    case game::SoundCue::GameOver: return GameOverCue();
    }
    return {};
}

std::vector<int16_t> GameOverCue() {
    // Three falling notes of a minor triad, the last one longer and darker.
    Buffer buf = Silence(0.74);
    AddNote(buf, {0.00, Midi(67), 0.2, 0.7, 6.0, 0.5});
    AddNote(buf, {0.17, Midi(63), 0.2, 0.7, 6.0, 0.5});
    AddNote(buf, {0.34, Midi(60), 0.40, 0.8, 4.5, 0.35, -0.04});
    return Finish(buf);
}

}  // namespace assetgen
