/*
 * Works out when a batch of spins is due and the countdown text.
 */
#include "rewards/SpinRules.h"

#include <cstdio>

namespace SpinRules {

using namespace std::chrono;

seconds Remaining(Moment due, Moment now) {
  return due > now ? duration_cast<seconds>(due - now) : seconds{0};
}

bool BatchDue(Moment due, Moment now) {
  const seconds left = Remaining(due, now);
  // A due time a day or more ahead counts as due too.
  return left >= hours{24} || left < minutes{1};
}

std::string Countdown(Moment due, Moment now) {
  const seconds r = duration_cast<seconds>(due > now ? due - now : now - due);
  // Whole days are dropped: 25 hours shows as 1:00.
  const long long h = (r.count() / 3600) % 24;
  const long long m = (r.count() / 60) % 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", h, m);
  return buf;
}

}  // namespace SpinRules
