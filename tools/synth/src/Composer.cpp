/*
 * Turns a style into notes and drum hits timed in beats, four to a bar. Melody, bass,
 * accompaniment and drums are appended in turn to one shared Score, so its notes are grouped by
 * part and not sorted by time. The pitched parts agree because they take their harmony from
 * ChordAt for the same bar. Random choices are confined to the melody, whose generators are seeded
 * from the style.
 */
#include "Composer.h"

#include <algorithm>
#include <array>
#include <string>

#include "Rng.h"
#include "Scale.h"

namespace {

// Rhythm cells of one 4/4 bar in eighths; a negative length is a rest.
const std::vector<std::vector<int>> kSparseCells = {
    {4, 4}, {2, 2, 4}, {6, 2}, {3, 1, 4}, {4, 2, 2}, {2, -2, 4}};
// As in the other two tables, absolute lengths in a cell must add up to 8, or the bar would end
// early or run into the next one.
const std::vector<std::vector<int>> kBusyCells = {
    {2, 2, 2, 2}, {3, 1, 2, 2}, {2, 1, 1, 2, 2}, {1, 1, 2, 2, 2}, {3, 3, 2}, {2, 2, 1, 1, 2}};
const std::vector<std::vector<int>> kCadenceCells = {{2, 2, 4}, {4, 4}, {3, 5}, {2, 6}};

// A 16-step drum line: 'x' loud, 'o' soft, '.' nothing.
struct DrumLine {
  DrumKit::Hit hit;
  // Must hold at least 16 characters, because Drums reads steps 0 to 15 without checking the
  // length.
  const char* steps;
};

std::vector<DrumLine> GrooveLines(SongStyle::Groove groove) {
  using H = DrumKit::Hit;
  switch (groove) {
    case SongStyle::Groove::Gentle:
      return {{H::Kick, "x.......x.o....."}, {H::Rim, "....x.......x..."},
              {H::Shaker, "o.x.o.x.o.x.o.x."}};
    case SongStyle::Groove::Pop:
      return {{H::Kick, "x.....x.x......."}, {H::Snare, "....x.......x..."},
              {H::ClosedHat, "x.o.x.o.x.o.x.o."}, {H::Clap, "............x..."}};
    case SongStyle::Groove::Drive:
      return {{H::Kick, "x...x...x...x..."}, {H::Snare, "....x.......x..o"},
              {H::ClosedHat, "xoxoxoxoxoxoxoxo"}, {H::OpenHat, "..x...x...x...x."}};
    case SongStyle::Groove::Spooky:
      return {{H::Kick, "x.........x....."}, {H::LowTom, "......o.......o."},
              {H::Shaker, "..o...o...o...o."}, {H::Rim, "....x.......x..."}};
    case SongStyle::Groove::Shuffle:
      return {{H::Kick, "x.....x...x....."}, {H::Snare, "....x.......x..."},
              {H::ClosedHat, "x.x.x.x.x.x.x.x."}};
  }
  return {};
}

}  // namespace

Score Composer::Compose(const SongStyle& style) {
  Score score;
  score.beats = style.bars * 4.0;
  const Scale scale(style.tonic, style.minor);
  Melody(style, scale, score);
  Bass(style, scale, score);
  Comping(style, scale, score);
  Drums(style, score);
  return score;
}

// The progression wraps round: with four chords, bar 5 takes index 1. This also lets Bass ask for
// the bar after the last one.
int Composer::ChordAt(const SongStyle& style, int bar) {
  if (style.progression.empty()) return 0;
  return style.progression[bar % style.progression.size()];
}

double Composer::Swung(const SongStyle& style, double beat) {
  const double inBeat = beat - static_cast<int>(beat);
  if (inBeat > 0.49 && inBeat < 0.51) return beat + style.swing / 6.0;
  return beat;
}

void Composer::Melody(const SongStyle& style, const Scale& scale, Score& score) {
  // Sections of four bars follow A A' B A; a section's phrase is seeded by its letter
  // so that a repeated letter replays its tune (over the same chords when the
  // progression repeats every four bars).
  const std::string form = "AABA";
  // The last section may be cut short: 10 bars give sections of 4, 4 and 2, and the short one gets
  // no cadence.
  for (int section = 0; section * 4 < style.bars; ++section) {
    const char letter = form[section % form.size()];
    Rng rng(style.seed * 131 + static_cast<unsigned char>(letter));
    int degree = letter == 'B' ? 9 : 7;  // B sits higher: contrast
    for (int b = 0; b < 4 && section * 4 + b < style.bars; ++b) {
      const int bar = section * 4 + b;
      const bool cadence = b == 3;
      // A' keeps A's first three bars and answers with a different ending.
      if (cadence && section % form.size() == 1) rng = Rng(style.seed * 977 + bar);
      // The generator and degree go by reference, so a bar carries on from where the previous one
      // stopped. Both restart with each section, which is what makes a repeated letter repeat its
      // tune.
      MelodyBar(style, scale, bar, cadence, rng, degree, score);
    }
  }
}

// Picks a rhythm cell, then walks through it choosing one pitch per sounding length. The tune
// depends on the number and order of random draws, so an extra draw changes the notes after it.
void Composer::MelodyBar(const SongStyle& style, const Scale& scale, int bar, bool cadence,
                         Rng& rng, int& degree, Score& score) {
  const auto& cells = cadence ? kCadenceCells
                              : (rng.Chance(style.busyness) ? kBusyCells : kSparseCells);
  const auto& cell = cells[rng.Below(static_cast<int>(cells.size()))];
  const int chord = ChordAt(style, bar);
  int eighth = 0;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const int len = std::abs(cell[i]);
    const double beat = bar * 4.0 + eighth * 0.5;
    // Strong means starting on a whole beat: the cell {3, 1, 4} starts at eighths 0, 3 and 4,
    // which are strong, weak and strong.
    const bool strong = eighth % 2 == 0;
    eighth += len;
    // The position has already moved on, so a rest still takes up its time.
    if (cell[i] < 0) continue;
    if (cadence && i + 1 == cell.size()) {
      degree = scale.NearestChordTone(degree, chord);  // land on the harmony
    } else if (strong) {
      // Strong notes leap by up to two degrees either way before snapping to the chord; weak ones
      // below move a single step and may pass between chord tones.
      degree = scale.NearestChordTone(degree + rng.Below(5) - 2, chord);
    } else {
      degree += rng.Chance(0.5) ? 1 : -1;
    }
    // The degree feeds the next note, so without these limits the line could drift out of range.
    degree = std::clamp(degree, 3, 14);
    const double vel = strong ? 0.9 : 0.72;
    // Notes sound for 92% of their length: two eighths last 0.92 beats, leaving a small gap before
    // the next note.
    score.notes.push_back({Swung(style, beat), len * 0.5 * 0.92, scale.MidiOver(degree, chord) + 12 * style.leadOctave, vel,
                           Score::Part::Lead});
  }
}

void Composer::Bass(const SongStyle& style, const Scale& scale, Score& score) {
  using G = SongStyle::Groove;
  for (int bar = 0; bar < style.bars; ++bar) {
    const int chord = ChordAt(style, bar);
    const int root = scale.Midi(chord) - 24;
    const int fifth = root + 7;
    const int next = scale.Midi(ChordAt(style, bar + 1)) - 24;
    const double b0 = bar * 4.0;
    // Takes beats counted from the start of the bar and swings the onset only; lengths stay as
    // given.
    auto add = [&](double beat, double len, int midi, double vel) {
      score.notes.push_back({Swung(style, b0 + beat), len, midi, vel, Score::Part::Bass});
    };
    switch (style.groove) {
      case G::Gentle:
        add(0, 1.8, root, 0.9);
        add(2, 1.8, fifth, 0.75);
        break;
      case G::Pop:
        add(0, 1.3, root, 0.95);
        add(1.5, 0.4, root, 0.7);
        add(2, 0.9, root + 12, 0.8);
        add(3, 0.4, fifth, 0.75);
        add(3.5, 0.4, root, 0.7);
        break;
      case G::Drive:
        // Eighths 3 and 7 jump an octave, and those on the beat are louder.
        for (int e = 0; e < 8; ++e) add(e * 0.5, 0.4, e % 4 == 3 ? root + 12 : root, e % 2 ? 0.7 : 0.95);
        break;
      case G::Spooky:
        add(0, 2.8, root, 0.9);
        add(3, 0.5, root + 7, 0.6);
        // From root 36 to 41 this plays 40, and from 36 to 33 it plays 34; an unchanged root is
        // approached from above.
        add(3.5, 0.45, next + (next > root ? -1 : 1), 0.6);  // chromatic lean into the next bar
        break;
      case G::Shuffle:
        add(0, 0.9, root, 0.9);
        add(1, 0.9, root + 4 + (style.minor ? -1 : 0), 0.7);
        add(2, 0.9, fifth, 0.8);
        add(3, 0.9, root + 9, 0.7);
        break;
    }
  }
}

void Composer::Comping(const SongStyle& style, const Scale& scale, Score& score) {
  for (int bar = 0; bar < style.bars; ++bar) {
    const int chord = ChordAt(style, bar);
    const auto tones = scale.Voiced(chord, style.tonic);
    const double b0 = bar * 4.0;
    // The listed kinds are layered on the same chord, and an empty list adds nothing.
    for (auto kind : style.comping) {
      if (kind == SongStyle::Comping::Pad) {
        for (int midi : tones) score.notes.push_back({b0, 3.9, midi, 0.7, Score::Part::Pad});
        score.notes.push_back({b0, 3.9, tones[0] - 12, 0.5, Score::Part::Pad});
      } else if (kind == SongStyle::Comping::Arpeggio) {
        // Up and down the chord, spread over two octaves, in eighths.
        const std::array<int, 8> order = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int e = 0; e < 8; ++e) {
          const int k = order[e];
          // Positions 3 and 4 reuse the first tones an octave higher: position 4 gives tones[1] +
          // 24. The voicing must therefore have at least three tones.
          const int midi = tones[k % 3] + 12 * (k / 3) + 12;
          score.notes.push_back({Swung(style, b0 + e * 0.5), 0.45, midi, e % 2 ? 0.6 : 0.8,
                                 Score::Part::Arp});
        }
      } else {
        for (double off : {0.5, 1.5, 2.5, 3.5})
          for (int midi : tones)
            score.notes.push_back({Swung(style, b0 + off), 0.3, midi, 0.65, Score::Part::Arp});
      }
    }
  }
}

void Composer::Drums(const SongStyle& style, Score& score) {
  const auto lines = GrooveLines(style.groove);
  for (int bar = 0; bar < style.bars; ++bar) {
    // Bars 7, 15 and so on, counted from 0, end in a fill.
    const bool fillBar = bar % 8 == 7 && style.groove != SongStyle::Groove::Gentle;
    for (const auto& line : lines) {
      for (int step = 0; step < 16; ++step) {
        const char c = line.steps[step];
        if (c == '.') continue;
        if (fillBar && step >= 12) continue;  // the fill takes the last beat
        const double beat = Swung(style, bar * 4.0 + step * 0.25);
        score.drums.push_back({beat, line.hit, c == 'x' ? 0.9 : 0.5});
      }
    }
    if (fillBar) {
      const auto tom = style.groove == SongStyle::Groove::Spooky ? DrumKit::Hit::LowTom
                                                                 : DrumKit::Hit::Snare;
      // The roll climbs in velocity through 0.45, 0.57, 0.69 and 0.81, leading into the next bar,
      // and is left unswung.
      for (int step = 12; step < 16; ++step)
        score.drums.push_back({bar * 4.0 + step * 0.25, tom, 0.45 + 0.12 * (step - 12)});
      score.drums.push_back({bar * 4.0 + 3.0, DrumKit::Hit::HighTom, 0.5});
    }
    if (bar % 8 == 0 && style.groove != SongStyle::Groove::Spooky)
      score.drums.push_back({bar * 4.0, DrumKit::Hit::Crash, bar == 0 ? 0.55 : 0.4});
  }
}
