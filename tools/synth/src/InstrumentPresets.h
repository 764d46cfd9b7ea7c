#pragma once
#include "Instrument.h"

// The game's palette of timbres.
class InstrumentPresets {
 public:
  static Instrument Bell();        // FM bell: bright strike, long ring
  static Instrument ElectricPiano();
  static Instrument Marimba();
  static Instrument Flute();       // soft additive lead with vibrato
  static Instrument SquareLead();  // hollow chip-like lead
  static Instrument SawLead();     // bright, for the energetic tracks
  static Instrument WarmPad();
  static Instrument GlassPad();    // airy FM pad
  static Instrument Pluck();
  static Instrument SubBass();
  static Instrument FmBass();
  static Instrument Theremin();    // wobbly sine for spooky tunes
  static Instrument Organ();
};
