// The tones of the 35 chord types: root, third, fifth, seventh and one tension as semitones
// above the root (-1 where a type has none), and the scale each type implies. The style
// player moves notes between chords by them and the analysis engine scores chords with them.
#pragma once

namespace chord {

inline constexpr int kMembers = 5;  // root, third, fifth, seventh, tension
inline constexpr int kNoChordType = 34;

// Semitone of member `member` of `type`, or -1.
int ChordMember(int type, int member);
// Bit k set when semitone k above the root is a tone of the chord.
unsigned ChordToneMask(int type);
// Bit k set when semitone k above the root is a tone of the chord's scale.
unsigned ChordScaleMask(int type);
// The member that semitone `semitone` is of `type`, or -1.
int MemberOf(int type, int semitone);

}  // namespace chord
