/*
 * Describes each chord type by up to five semitones above its root and derives bit masks from
 * them. ChordMember is the one place that checks ranges; the other functions go through it, so an
 * unknown type has no tones, an empty tone mask and the major scale.
 */
#include "plugins/arrange/chord/ChordTones.h"

#include <initializer_list>

#include "plugins/arrange/chord/ChordNames.h"

namespace chord {
namespace {

// In the order of the chord type names.
constexpr signed char kTones[kChordTypes][kMembers] = {
    {0, 4, 7, -1, -1},  {0, 4, 7, 9, -1},   {0, 4, 7, 11, -1},  {0, 4, 7, 11, 6},   {0, 4, 7, -1, 2},
    {0, 4, 7, 11, 2},   {0, 4, 7, 9, 2},    {0, 4, 8, -1, -1},  {0, 3, 7, -1, -1},  {0, 3, 7, 9, -1},
    {0, 3, 7, 10, -1},  {0, 3, 6, 10, -1},  {0, 3, 7, -1, 2},   {0, 3, 7, 10, 2},   {0, 3, 7, 10, 5},
    {0, 3, 7, 11, -1},  {0, 3, 7, 11, 2},   {0, 3, 6, -1, -1},  {0, 3, 6, 9, -1},   {0, 4, 7, 10, -1},
    {0, 5, 7, 10, -1},  {0, 4, 6, 10, -1},  {0, 4, 7, 10, 2},   {0, 4, 7, 10, 6},   {0, 4, 7, 10, 9},
    {0, 4, 7, 10, 1},   {0, 4, 7, 10, 8},   {0, 4, 7, 10, 3},   {0, 4, 8, 11, -1},  {0, 4, 8, 10, -1},
    {0, -1, -1, -1, -1}, {0, -1, 7, -1, -1}, {0, 5, 7, -1, -1},  {0, 2, 7, -1, -1},  {-1, -1, -1, -1, -1}};

constexpr unsigned Bits(std::initializer_list<int> s) {
  unsigned m = 0;
  for (int k : s) m |= 1u << k;
  return m;
}
constexpr unsigned kMajor = Bits({0, 2, 4, 5, 7, 9, 11}), kMixolydian = Bits({0, 2, 4, 5, 7, 9, 10}),
                   kDorian = Bits({0, 2, 3, 5, 7, 9, 10}), kMelodic = Bits({0, 2, 3, 5, 7, 9, 11}),
                   kLocrian = Bits({0, 1, 3, 5, 6, 8, 10}), kDiminished = Bits({0, 2, 3, 5, 6, 8, 9, 11}),
                   kWhole = Bits({0, 2, 4, 6, 8, 10});

}  // namespace

int ChordMember(int type, int member) {
  if (type < 0 || type >= kChordTypes || member < 0 || member >= kMembers) return -1;
  return kTones[type][member];
}

// Type 10 has the tones 0, 3, 7 and 10, which gives 1 + 8 + 128 + 1024 = 0x489.
unsigned ChordToneMask(int type) {
  unsigned m = 0;
  for (int k = 0; k < kMembers; ++k)
    if (const int s = ChordMember(type, k); s >= 0) m |= 1u << s;
  return m;
}

unsigned ChordScaleMask(int type) {
  unsigned base = kMajor;
  switch (type) {
    case 7: case 28: case 29: base = kWhole; break;
    case 8: case 9: case 10: case 12: case 13: case 14: base = kDorian; break;
    case 15: case 16: base = kMelodic; break;
    case 11: base = kLocrian; break;
    case 17: case 18: base = kDiminished; break;
    case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 31: case 32: case 33:
      base = kMixolydian;
      break;
    default: break;
  }
  // The chord's own tones are added because the base scale may lack them: type 25 contributes
  // semitone 1, which Mixolydian does not have.
  return base | ChordToneMask(type);
}

// Expects a semitone of 0 or more, as -1 would match the first empty member. The result is a
// position, not an interval name: semitone 2 is member 4 in type 4 but member 1 in type 33.
int MemberOf(int type, int semitone) {
  for (int k = 0; k < kMembers; ++k)
    if (ChordMember(type, k) == semitone) return k;
  return -1;
}

}  // namespace chord
