// The sixteen effect deliverables, one line each: the module, its family (tables in
// tables/<family>, DSP block in dsp/<family>), its EffectInfo and its page layout.
// This is the only list: effects/CMakeLists.txt builds a module per line and the tests and
// benchmarks expand the same lines, so a line added here is built and tested everywhere.
// Keep one entry per line in exactly this form; CMake reads it with a regular expression.
ZEP_EFFECT(fxecho, echo, kEchoInfo, kEchoPage)
ZEP_EFFECT(fxdelay2, echo, kDelayLrInfo, kDelayLrPage)
ZEP_EFFECT(fxdelay3, echo, kDelayLcrInfo, kDelayLcrPage)
ZEP_EFFECT(fxxdelay, echo, kCrossDelayInfo, kCrossDelayPage)
ZEP_EFFECT(fxchorus, chorus, kChorusInfo, kChorusPage)
ZEP_EFFECT(fxflange, chorus, kFlangerInfo, kFlangerPage)
ZEP_EFFECT(fxsymph, chorus, kSymphonicInfo, kSymphonicPage)
ZEP_EFFECT(fxcomp, comp, kCompressorInfo, kCompressorPage)
ZEP_EFFECT(fxrotary, rotary, kRotaryInfo, kRotaryPage)
ZEP_EFFECT(fxphaser, phaser, kPhaserInfo, kPhaserPage)
ZEP_EFFECT(fxautopan, autopan, kAutoPanInfo, kAutoPanPage)
ZEP_EFFECT(fxdistort, distortion, kDistortionInfo, kDistortionPage)
ZEP_EFFECT(fxampsim, distortion, kAmpSimInfo, kAmpSimPage)
ZEP_EFFECT(fxgate, reflection, kGateReverbInfo, kGateReverbPage)
ZEP_EFFECT(fxearly, reflection, kEarlyReflectionInfo, kEarlyReflectionPage)
ZEP_EFFECT(fxautowah, autowah, kAutoWahInfo, kAutoWahPage)
