#pragma once

// Attack-decay-sustain-release amplitude envelope. Times in seconds, sustain 0..1.
// The release starts from whatever level the envelope has when the note is let go,
// so a note shorter than its attack never jumps.
class Envelope {
 public:
  Envelope() = default;
  Envelope(double attack, double decay, double sustain, double release)
      : attack_(attack), decay_(decay), sustain_(sustain), release_(release) {}

  // Level at time t after note-on for a note held for `held` seconds.
  double At(double t, double held) const;
  double Release() const { return release_; }

 private:
  double Held(double t) const;

  double attack_ = 0.005;
  double decay_ = 0.1;
  double sustain_ = 0.7;
  double release_ = 0.1;
};
