/*
 * Describes the soundtrack as data: each builder starts from the SongStyle defaults and overrides
 * what sets its track apart, so a field it leaves out, such as the reverb level, takes the
 * default. The styles only choose key, chords, rhythm, instruments and levels; no audio is made
 * here. Each progression has one chord per bar and divides its track's bar count evenly, so the
 * loop point falls at the end of a full pass.
 */
#include "SongBook.h"

#include "InstrumentPresets.h"

using P = InstrumentPresets;
using G = SongStyle::Groove;
using C = SongStyle::Comping;

std::vector<SongStyle> SongBook::All() {
  return {Menu1(),       Menu2(),       Game1(),       Game2(),   Stage2First(), Stage2Second(),
          Stage3First(), Stage3Second(), Spooky1(),    Spooky2(), Multiplayer()};
}

// Relaxed and sunny: the first thing a player hears.
SongStyle SongBook::Menu1() {
  SongStyle s;
  s.name = "menuMusic1";
  // The renderer's random draws start from this number, so changing it alters the performance even
  // if all else stays.
  s.seed = 101;
  s.bpm = 100;
  s.tonic = 60;  // C major
  // C, G, A minor, F, played four times over the 16 bars. At 100 bpm the loop lasts 64 beats of
  // 0.6 s, or 38.4 s.
  s.progression = {0, 4, 5, 3};
  s.bars = 16;
  s.groove = G::Gentle;
  s.comping = {C::Pad, C::Arpeggio};
  s.busyness = 0.35;
  s.lead = P::Flute();
  s.pad = P::WarmPad();
  s.arp = P::Pluck();
  s.bass = P::SubBass();
  s.arpLevel = 0.16;
  return s;
}

// A lazy swing on electric piano.
SongStyle SongBook::Menu2() {
  SongStyle s;
  s.name = "menuMusic2";
  s.seed = 202;
  s.bpm = 92;
  s.tonic = 65;  // F major
  // F, D minor, G minor, C: three passes fill the 12 bars, and the closing dominant leads back to
  // F.
  s.progression = {0, 5, 1, 4};
  s.bars = 12;
  s.groove = G::Shuffle;
  s.swing = 0.6;
  s.comping = {C::Stabs};
  s.busyness = 0.5;
  s.lead = P::Bell();
  s.pad = P::WarmPad();
  s.arp = P::ElectricPiano();
  s.bass = P::SubBass();
  s.arpLevel = 0.12;
  // Below the default of 0.5, so the bell sits further back in the mix.
  s.leadLevel = 0.42;
  return s;
}

// Square lead over marimba and glassy pads, with the same chord degrees as the first menu track
// but in G: G, D, E minor, C.
SongStyle SongBook::Game1() {
  SongStyle s;
  s.name = "gameMusic1";
  s.seed = 303;
  s.bpm = 112;
  s.tonic = 55;  // G major
  s.progression = {0, 4, 5, 3};
  s.bars = 16;
  s.groove = G::Pop;
  s.comping = {C::Pad, C::Arpeggio};
  s.busyness = 0.6;
  s.lead = P::SquareLead();
  s.pad = P::GlassPad();
  s.arp = P::Marimba();
  s.bass = P::FmBass();
  s.leadLevel = 0.42;
  return s;
}

// A bell melody over plucked arpeggios in D. The chords are D, G, B minor, A, and 64 beats at 120
// bpm make a loop of exactly 32 s.
SongStyle SongBook::Game2() {
  SongStyle s;
  s.name = "gameMusic2";
  s.seed = 404;
  s.bpm = 120;
  s.tonic = 62;  // D major
  s.progression = {0, 3, 5, 4};
  s.bars = 16;
  s.groove = G::Pop;
  s.comping = {C::Arpeggio, C::Pad};
  s.busyness = 0.55;
  s.lead = P::Bell();
  s.pad = P::WarmPad();
  s.arp = P::Pluck();
  s.bass = P::SubBass();
  s.arpLevel = 0.18;
  return s;
}

// Bouncy and playful.
SongStyle SongBook::Stage2First() {
  SongStyle s;
  s.name = "stage2Music1";
  s.seed = 505;
  s.bpm = 116;
  s.tonic = 58;  // B flat major
  // Eight bars long, so it is heard only twice: B flat, E flat, F, B flat, G minor, E flat, C
  // minor, F.
  s.progression = {0, 3, 4, 0, 5, 3, 1, 4};
  s.bars = 16;
  s.groove = G::Shuffle;
  s.swing = 0.5;
  s.comping = {C::Stabs};
  s.busyness = 0.6;
  s.lead = P::Flute();
  s.pad = P::WarmPad();
  s.arp = P::ElectricPiano();
  s.bass = P::FmBass();
  s.arpLevel = 0.1;
  return s;
}

// Wistful minor pop.
SongStyle SongBook::Stage2Second() {
  SongStyle s;
  s.name = "stage2Music2";
  s.seed = 606;
  s.bpm = 108;
  s.tonic = 52;  // E minor
  s.minor = true;
  // E minor, C, G, D. It avoids degree 4, the one chord whose third Scale raises in minor keys, so
  // the harmony stays in the natural minor.
  s.progression = {0, 5, 2, 6};
  s.bars = 16;
  s.groove = G::Pop;
  s.comping = {C::Arpeggio, C::Pad};
  s.busyness = 0.5;
  s.lead = P::ElectricPiano();
  s.pad = P::GlassPad();
  s.arp = P::Pluck();
  s.bass = P::SubBass();
  s.leadLevel = 0.55;
  return s;
}

// Upbeat, organ stabs and a four-on-the-floor kick.
SongStyle SongBook::Stage3First() {
  SongStyle s;
  s.name = "stage3Music1";
  s.seed = 707;
  s.bpm = 124;
  s.tonic = 63;  // E flat major
  // E flat, G minor, A flat, B flat: the roots climb and the last chord pulls back to the start.
  s.progression = {0, 2, 3, 4};
  s.bars = 16;
  s.groove = G::Drive;
  s.comping = {C::Stabs};
  s.busyness = 0.7;
  s.lead = P::SquareLead();
  s.pad = P::WarmPad();
  s.arp = P::Organ();
  s.bass = P::FmBass();
  s.arpLevel = 0.14;
  s.leadLevel = 0.4;
  return s;
}

// Calm jazzy turnaround on marimba.
SongStyle SongBook::Stage3Second() {
  SongStyle s;
  s.name = "stage3Music2";
  s.seed = 808;
  s.bpm = 96;
  s.tonic = 57;  // A major
  // Starts away from the tonic: B minor, E, A, F sharp minor. The last chord leads on to B minor,
  // so the loop never comes to a full rest.
  s.progression = {1, 4, 0, 5};
  s.bars = 12;
  s.groove = G::Gentle;
  s.comping = {C::Pad, C::Arpeggio};
  s.busyness = 0.45;
  s.lead = P::Marimba();
  s.pad = P::WarmPad();
  s.arp = P::ElectricPiano();
  s.bass = P::SubBass();
  s.leadLevel = 0.6;
  s.arpLevel = 0.14;
  return s;
}

// Creeping minor waltz feel: a wobbly theremin over an organ.
SongStyle SongBook::Spooky1() {
  SongStyle s;
  s.name = "halloweenMusic1";
  // The tonic is low at MIDI 50, so the melody is lifted an octave to stand clear of the chords.
  s.leadOctave = 1;
  s.seed = 909;
  s.bpm = 88;
  s.tonic = 50;  // D minor
  s.minor = true;
  // D minor, B flat, G minor, A. Scale raises the third of the final chord, making it A major,
  // which pulls strongly back to D minor.
  s.progression = {0, 5, 3, 4};
  s.bars = 12;
  s.groove = G::Spooky;
  s.comping = {C::Pad};
  s.busyness = 0.3;
  s.lead = P::Theremin();
  s.pad = P::Organ();
  s.arp = P::Bell();
  s.bass = P::SubBass();
  s.padLevel = 0.2;
  // Both effects are above their defaults of 0.25 and 0.2, giving a larger space and clearer lead
  // echoes.
  s.reverb = 0.45;
  s.delay = 0.3;
  return s;
}

// A haunted music box.
SongStyle SongBook::Spooky2() {
  SongStyle s;
  s.name = "halloweenMusic2";
  s.leadOctave = 1;
  s.seed = 1010;
  s.bpm = 100;
  s.tonic = 52;  // E minor
  s.minor = true;
  // E minor, A minor, E minor, B, C, A minor, F sharp diminished, B. Both B chords are major
  // through Scale's raised third.
  s.progression = {0, 3, 0, 4, 5, 3, 1, 4};
  s.bars = 16;
  s.groove = G::Spooky;
  s.comping = {C::Pad, C::Arpeggio};
  s.busyness = 0.45;
  s.lead = P::Bell();
  s.pad = P::GlassPad();
  s.arp = P::Pluck();
  s.bass = P::SubBass();
  s.arpLevel = 0.14;
  s.reverb = 0.5;
  return s;
}

// The race: fast, driving, bright.
SongStyle SongBook::Multiplayer() {
  SongStyle s;
  s.name = "multiplayerMusic";
  s.seed = 1111;
  s.bpm = 138;
  s.tonic = 57;  // A minor
  s.minor = true;
  // The same degrees as the second stage 2 track, here A minor, F, C, G. At 138 bpm the 16 bars
  // last about 27.8 s.
  s.progression = {0, 5, 2, 6};
  s.bars = 16;
  s.groove = G::Drive;
  s.comping = {C::Arpeggio, C::Pad};
  s.busyness = 0.85;
  s.lead = P::SawLead();
  s.pad = P::GlassPad();
  s.arp = P::Pluck();
  s.bass = P::FmBass();
  // Lead down from 0.5 and drums up from 0.4, so the beat carries the track.
  s.leadLevel = 0.4;
  s.drumLevel = 0.45;
  return s;
}
