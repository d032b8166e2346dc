#!/usr/bin/env python3
"""A second reader of the parameter file (.prm), written from the file's tables: prints the
version, the instrument category and the fields of the beat, velocity, hammer-on, choking,
fret-noise and stroke records by name. Usage: prm_dump.py FILE [GROOVE_BYTES [VIBRATO_BYTES]];
the arguments are the sizes of the groove record (between the velocity and the hammer-on
records) and of the vibrato record (between the choking and the fret-noise records)."""
import struct
import sys

BEAT = [("mode", "i")] + [(n, "d") for n in (
    "chordTolerance", "harmonyTolerance", "onBeatTolerance", "arpPeriodTolerance", "intervalLimit",
    "gapLimit", "restRatio", "phraseRatio", "lengthTolerance", "tempoFactor", "fastLimit")] + [
    ("tripleMeterSwitch", "B"), ("autoGridTime", "B"), ("gridTime", "i"), ("constantGap", "d")]

VELO = [(n, "i") for n in ("stressOffered", "creDimOffered", "creDim2Offered", "creAreaOffered",
                           "harmoTopOffered", "harmoMeloOffered", "harmoBaseOffered", "harmonyOffered")] + [
    ("offsetOn", "i"), ("offsetAmount", "h"),
    ("strongBeatStressOn", "i"), ("strongBeat1Amount", "h"), ("strongBeat1Number", "h"),
    ("syncoWhenNextEmpty", "b"), ("grpTimeMode", "b"), ("notOnlyFirstInBeat", "b"),
    ("strongBeat2Amount", "h"), ("strongBeat2Number", "h"), ("otherBeatOn", "i"), ("otherBeatAmount", "h"),
    ("onOffBeatStressOn", "i"), ("onOffBeatValue", "i"), ("onBeatAmount", "h"),
    ("onBeatSyncoWhenNextEmpty", "b"), ("offBeatAmount", "h"), ("offTickOn", "i"), ("offTickValue", "i"),
    ("offTickAmount", "h"),
    ("shortNoteOn", "i"), ("shortNoteAmount", "h"), ("shortNoteRatio", "d"),
    ("phraseEndOn", "i"), ("phraseEndAmount", "h"), ("phraseEndFactor", "d"), ("phraseEndKeyGap", "b"),
    ("creDimOn", "i"), ("creDimLength", "i"), ("creDimEnds", "b"), ("creDimCenter", "b"), ("periodShift", "i"),
    ("creDim2On", "i"), ("creDim2Length", "i"), ("creDim2Ends", "b"), ("creDim2Center", "b"),
    ("bibiriOn", "i"), ("bibiriMinVelo", "b"), ("bibiriCents", "h"),
    ("veloFilterOn", "i"), ("openVelo", "b"), ("brightnessRate", "d"), ("hpfRate", "d"),
    ("harmoTopOn", "i"), ("harmoTopAmount", "b"),
    ("harmoMeloOn", "i"), ("harmoMeloStage2", "b"), ("harmoMeloFactor8", "d"), ("harmoMeloStage3", "b"),
    ("harmoMeloFactor10", "d"),
    ("creAreaOn", "i"), ("creAreaStart", "b"), ("creAreaEnd", "b"),
    ("harmoBaseOn", "i"), ("harmoBaseAmount", "b"), ("baseMeloFactor10", "d"), ("baseMeloStage2", "b"),
    ("baseMeloFactor8", "d"), ("baseMeloStage1", "b"),
    ("veloMeanOn", "i"),
    ("longNoteOn", "i"), ("longNoteAmount", "h"), ("longNoteRatio", "d"),
    ("normVeloOn", "i"), ("normMode", "b"), ("normMax", "h"), ("normMin", "h"),
    ("randomOn", "i"), ("randomRate", "b"),
    ("measureStressOn", "i"), ("patternFirst", "b"), ("patternEnd", "b"), ("patternSyncoWhenNextEmpty", "b"),
    ("patternNotOnlyFirst", "b")] + [("patternAmounts[%d]" % i, "h") for i in range(12)] + [
    ("patternOtherAmount", "h"),
    ("stressDepth", "d"), ("harmonyDepth", "d"), ("creDimDepth", "d"), ("creDim2Depth", "d"),
    ("stressPageOn", "i"), ("harmonyPageOn", "i"), ("creDimPageOn", "i"), ("creDim2PageOn", "i"),
    ("creAreaPageOn", "i")]

# The choking record: the flag words in their stored order, the families, the page settings.
CHOKING = [("flagWords[%d]" % i, "i") for i in (0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10, 14, 15)]
CHOKING += [(n, t) for n, t in (
    ("sameLongOn", "i"), ("sameLongStartCents", "i"), ("sameLongEndCents", "h"), ("sameLongMode", "h"),
    ("sameLongVeloAdd", "h"), ("sameLongMinLength", "d"), ("sameLongBendEnd", "d"), ("sameLongBendStart", "d"),
    ("sameLongSlideEndCents", "h"), ("sameLongSlideEnd", "d"), ("sameLongSlideStart", "d"),
    ("jumpOn", "i"), ("sameUpOn", "i"), ("jumpStartCents", "i"), ("jumpCurve", "h"), ("jumpMode", "h"),
    ("lickEnd", "d"), ("gtrBendStart", "d"), ("gtrBendEnd", "d"), ("lickStart", "d"), ("jumpSlideCurve", "h"),
    ("slideLickEnd", "d"), ("slideLickStart", "d"), ("gtrSlideStart", "d"), ("gtrSlideEnd", "d"),
    ("dnDnOn", "i"), ("upUpOn", "i"), ("spareJumpOn", "i"), ("upUpDnOn", "i"), ("sameDnOn", "i"), ("downOn", "i"),
    ("gtrBendCurve", "h"), ("jumpTargetCents", "h"), ("pitchJitter", "h"), ("gtrSlideUpCurve", "h"),
    ("gtrSlideDownCurve", "h"), ("sameRestOn", "i"), ("upSameOn", "i"),
    ("octUpOn", "i"), ("octUpStartCents", "i"), ("octUpCurve", "h"), ("octUpMode", "h"), ("octUpVeloAdd", "h"),
    ("octUpLickEnd", "d"), ("octUpIntervalLimit", "d"), ("octUpLickStart", "d"), ("octUpSlideCurve", "h"),
    ("octUpSlideEnd", "d"), ("octUpSlideStart", "d"),
    ("fourthUpOn", "i"), ("fourthUpStartCents", "i"), ("fourthUpCurve", "h"), ("fourthUpMode", "h"),
    ("fourthUpVeloAdd", "h"), ("fourthUpLickEnd", "d"), ("fourthUpMinLength", "d"), ("fourthUpIntervalLimit", "d"),
    ("fourthUpLickStart", "d"), ("fourthUpSlideCurve", "h"), ("fourthUpSlideEnd", "d"), ("fourthUpSlideStart", "d"),
    ("longOn", "i"), ("longStartCents", "i"), ("longCurve", "h"), ("longMode", "h"), ("longVeloAdd", "h"),
    ("longMinLength", "d"), ("longLickEnd", "d"), ("longLickStart", "d"), ("longSlideCurve", "h"),
    ("longSlideEnd", "d"), ("longSlideStart", "d"),
    ("sameSameOn", "i"), ("sameSameStartCents", "i"), ("sameSameCurve", "h"), ("sameSameMode", "h"),
    ("sameSameLickEnd", "d"), ("sameSameLickStart", "d"), ("sameSameSlideCurve", "h"), ("sameSameSlideEnd", "d"),
    ("sameSameSlideStart", "d"),
    ("quarterOn", "i"), ("quarterCurve", "h"), ("quarterCents", "h"), ("quarterJitter", "h"),
    ("quarterBendTime", "d"), ("quarterSpare", "d"),
    ("doubleSlideOn", "i"), ("doubleSlideUpCurve", "h"), ("doubleSlideKeyRange", "h"), ("doubleSlideVeloAdd", "h"),
    ("doubleSlideTime", "d"), ("doubleSlideDelay", "d"), ("doubleSlideDownCurve", "h"),
    ("startSlideOn", "i"), ("startSlideStartCents", "i"), ("startSlideCurve", "h"), ("startSlideVeloAdd", "h"),
    ("startSlideTime", "d"), ("startSlideDelay", "d"), ("startSlideMinLength", "d"),
    ("startBendOn", "i"), ("startBendStartCents", "i"), ("startBendCurve", "h"), ("startBendVeloAdd", "h"),
    ("startBendTime", "d"), ("startBendDelay", "d"), ("startBendMinLength", "d"))]
CHOKING += [("pageSetting[%d]" % i, "d") for i in range(15)]


HAMMER = [("m_HamGenSw", "i"), ("m_HamGenProb", "d"), ("m_HamGenKeyRng", "h"), ("m_HamNoteIntervalRate", "d"),
          ("m_HamTrilSw", "i"), ("m_HamTrilKeyRng", "h"), ("m_HamTrilMoveRate", "d"), ("m_HamCromaSw", "i"),
          ("m_HamCromaKeyRng", "h"), ("m_HamCromaMoveRate", "d"), ("m_DoubleHamSw", "i"), ("m_DoubleHamKeyRng", "h")]

FRETNOISE = [("m_NoiseSw", "i"), ("m_NoiseProb", "d"), ("m_NoisePosUp", "h"), ("m_NoisePosDn", "h"),
             ("m_NoiseKeyRnd", "B"), ("m_NoiseVelo", "h"), ("m_Noise2Sw", "i"), ("m_Noise2Prob", "d"),
             ("m_Noise2KeyRnd", "b"), ("m_Noise2Velo", "h")]


def fields(spec):
    """'name:kind' words; 'name:kind*n' is an array of n elements."""
    out = []
    for word in spec.split():
        name, kind = word.split(":")
        if "*" in kind:
            kind, n = kind.split("*")
            out += [("%s[%d]" % (name, i), kind) for i in range(int(n))]
        else:
            out.append((name, kind))
    return out


STROKE = fields("""
m_RefStrokeSw:i m_RefMuteSw:i m_RefThinSw:i m_StrokeSw:i m_StrokeDir:B m_StrkTime1:h m_StrkSpread1:d
m_StrkCurve1:d m_StrkTime2:h m_StrkSpread2:d m_StrkCurve2:d m_StrkSw1:B m_SlowStrkSw:B m_LongDurRate:d
m_LongStrkRate:d m_ExtendRate:d m_TempoFollowSw:B m_StrkVeloB1:h m_StrkVeloA1:h m_StrkVeloBase1:h
m_StrkVeloB2:h m_StrkVeloA2:h m_StrkVeloBase2:h m_StrkVeloOrg:h*6 m_GrpTimeRate:d m_GrpTime3Sw:B
m_StrkVeloSw:B m_ChordIntvRate:d m_RushVeloAdd:h m_TempoCoef:d m_Arp3Sw:i m_Arp3Val1:i m_Arp3Val2:i
m_Arp3Val3:i m_Arp3Velo1:h m_Arp3Velo2:h m_Arp3Velo3:h m_Arp3VeloBase:h m_Arp3Val4:i m_Arp3SimulSw:B
m_Arp3RngSw:B m_Arp3IrregSw:B m_Arp3CycleMax:d m_Arp3DurMin:d m_CutMute1Sw:i m_AltMuteDir:B m_CutMute2Sw:i
m_Mute2Dir:B m_Mute2Mod:B m_Mute2Pos:B*4 m_Mute2LenMax:i m_MuteDurStd:i m_MuteBriVal:h m_MuteResoVal:h
m_MuteRelVal:h m_Mute2Rnd:B m_Arp4Sw:i m_Arp4Val1:i m_Arp4Val2:i m_Arp4Val3:i m_Arp4Velo1:h m_Arp4Velo2:h
m_Arp4Velo3:h m_Arp4Velo4:h m_Arp4VeloBase:h m_Arp4Val4:i m_Arp4SimulSw:B m_Arp4RngSw:B m_Arp4IrregSw:B
m_Arp4CycleMax:d m_Arp4DurMin:d m_ThinSw:i m_ThinVeloStage1:d m_ThinVeloStage2:d m_ThinPreIntv:d
m_ThinVeloStage3:d m_ThinIntv2:d m_ThinVeloStage4:d m_ThinVeloRate:d m_CutMute3Sw:i m_Mute3Dir:B
m_MuteRhythmPos:B*16 m_Mute3LenMax:d m_Mute3LenMin:d m_Mute3Rnd:d m_Mute3TimeUnit:d m_MuteRhythmPos2:B*8
m_MutePatStart:B m_MutePatEnd:B m_CutMute4Sw:i m_Mute4Dir:B m_Mute4Tmpl:B m_Mute4Style:B m_Mute4LenMax:d
m_Mute4LenMin:d m_Mute4Rnd:d m_Mute4TimeUnit:d m_BaseGenSw:i m_BaseGenMin:B m_PhraseCutRate:d
m_PageStrkTime:d m_PageStrkVeloA:d m_PageStrkVeloB:d m_PageLongDurRate:d m_PageLongStrkRate:d
m_PageThinVelo:d m_PageMuteSw:i m_PageMuteTimeUnit:d m_PageMuteRnd:d m_PageStrokeSw:i m_PageThinSw:i
m_PageThinRng:d""")


def record(data, at, fields, group):
    for name, kind in fields:
        size = struct.calcsize("<" + kind)
        (value,) = struct.unpack_from("<" + kind, data, at)
        print("%s.%s=%r" % (group, name, value))
        at += size
    return at


def main():
    data = open(sys.argv[1], "rb").read()
    groove = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    vibrato = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    n = data[0]
    print("version=%s" % data[1:1 + n].decode("ascii"))
    at = 1 + n
    (category,) = struct.unpack_from("<i", data, at)
    print("instrumentCategory=%d" % category)
    at = record(data, at + 4, BEAT, "beat")
    at = record(data, at, VELO, "velocity")
    at = record(data, at + groove, HAMMER, "hammer")
    at = record(data, at, CHOKING, "choking")
    at = record(data, at + vibrato, FRETNOISE, "fretNoise")
    end = record(data, at, STROKE, "stroke")
    print("stroke.bytes=%d" % (end - at))


if __name__ == "__main__":
    main()
