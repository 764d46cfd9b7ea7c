/*
 * Sets up an Instrument per timbre by filling in the fields that matter for its kind; the rest
 * keep their defaults from the struct. Envelope arguments are attack, decay, sustain and release,
 * with times in seconds.
 */
#include "InstrumentPresets.h"

using K = Instrument::Kind;

Instrument InstrumentPresets::Bell() {
  Instrument i;
  i.kind = K::Fm;
  // A ratio that is not a whole number puts the overtones off the harmonic series, as in struck
  // metal.
  i.ratio = 3.5;
  i.index = 2.2;
  i.indexFloor = 0.1;
  i.indexDecay = 3.0;
  // With sustain 0 the note dies even while held: 1.2 seconds after the attack it is at exp(-4),
  // about 2%.
  i.envelope = Envelope(0.002, 1.2, 0.0, 0.6);
  i.gain = 0.8;
  return i;
}

Instrument InstrumentPresets::ElectricPiano() {
  Instrument i;
  i.kind = K::Fm;
  i.ratio = 1.0;
  i.index = 1.8;
  i.indexFloor = 0.25;
  i.indexDecay = 6.0;
  // At 440 Hz the second voice runs about 1 Hz higher, giving a slow beating.
  i.detuneCents = 4.0;
  i.envelope = Envelope(0.003, 1.0, 0.35, 0.35);
  return i;
}

Instrument InstrumentPresets::Marimba() {
  Instrument i;
  i.kind = K::Fm;
  i.ratio = 4.0;
  i.index = 1.4;
  i.indexFloor = 0.0;
  // The index drops from 1.4 to about 0.11 in a tenth of a second, so only the strike is bright.
  i.indexDecay = 25.0;
  i.envelope = Envelope(0.001, 0.35, 0.0, 0.25);
  return i;
}

Instrument InstrumentPresets::Flute() {
  Instrument i;
  i.kind = K::Additive;
  i.harmonics = {1.0, 0.35, 0.12, 0.05};
  i.vibratoHz = 5.2;
  i.vibratoSemitones = 0.12;
  i.vibratoDelay = 0.25;
  i.envelope = Envelope(0.04, 0.2, 0.8, 0.15);
  i.gain = 0.8;
  return i;
}

Instrument InstrumentPresets::SquareLead() {
  Instrument i;
  i.kind = K::Additive;
  // Odd harmonics near 1/n approximate a square wave.
  i.harmonics = {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14, 0.0, 0.11};
  i.brightDecay = 1.5;
  i.vibratoHz = 5.5;
  i.vibratoSemitones = 0.08;
  i.envelope = Envelope(0.005, 0.25, 0.6, 0.1);
  i.gain = 0.7;
  return i;
}

Instrument InstrumentPresets::SawLead() {
  Instrument i;
  i.kind = K::Additive;
  // All harmonics near 1/n approximate a sawtooth.
  i.harmonics = {1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12, 0.1, 0.09};
  i.brightDecay = 2.0;
  i.detuneCents = 8.0;
  i.vibratoHz = 5.8;
  i.vibratoSemitones = 0.07;
  i.envelope = Envelope(0.004, 0.2, 0.65, 0.12);
  i.gain = 0.55;
  return i;
}

Instrument InstrumentPresets::WarmPad() {
  Instrument i;
  i.kind = K::Additive;
  i.harmonics = {1.0, 0.45, 0.25, 0.12, 0.06};
  i.detuneCents = 9.0;
  i.envelope = Envelope(0.5, 1.0, 0.8, 0.9);
  i.gain = 0.5;
  return i;
}

Instrument InstrumentPresets::GlassPad() {
  Instrument i;
  i.kind = K::Fm;
  i.ratio = 2.0;
  i.index = 0.8;
  i.indexFloor = 0.4;
  i.indexDecay = 0.8;
  i.detuneCents = 7.0;
  i.envelope = Envelope(0.6, 1.2, 0.75, 1.0);
  i.gain = 0.5;
  return i;
}

Instrument InstrumentPresets::Pluck() {
  Instrument i;
  i.kind = K::Pluck;
  i.damping = 0.994;
  // No decay and full sustain leave the fading to the string's own damping until release.
  i.envelope = Envelope(0.001, 0.0, 1.0, 0.2);
  i.gain = 0.9;
  return i;
}

Instrument InstrumentPresets::SubBass() {
  Instrument i;
  i.kind = K::Additive;
  i.harmonics = {1.0, 0.3, 0.1};
  i.envelope = Envelope(0.008, 0.3, 0.75, 0.08);
  return i;
}

Instrument InstrumentPresets::FmBass() {
  Instrument i;
  i.kind = K::Fm;
  i.ratio = 1.0;
  i.index = 2.5;
  i.indexFloor = 0.6;
  i.indexDecay = 10.0;
  i.envelope = Envelope(0.004, 0.25, 0.6, 0.07);
  i.gain = 0.9;
  return i;
}

Instrument InstrumentPresets::Theremin() {
  Instrument i;
  i.kind = K::Additive;
  i.harmonics = {1.0, 0.08, 0.03};
  i.vibratoHz = 6.0;
  i.vibratoSemitones = 0.35;
  i.vibratoDelay = 0.1;
  i.envelope = Envelope(0.12, 0.3, 0.85, 0.35);
  i.gain = 0.75;
  return i;
}

Instrument InstrumentPresets::Organ() {
  Instrument i;
  i.kind = K::Additive;
  i.harmonics = {1.0, 0.6, 0.0, 0.4, 0.0, 0.2, 0.0, 0.15};
  i.detuneCents = 3.0;
  i.envelope = Envelope(0.03, 0.3, 0.85, 0.3);
  // The harmonics sum to 2.35, which this gain brings down to about 1.06.
  i.gain = 0.45;
  return i;
}
