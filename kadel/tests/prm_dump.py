#!/usr/bin/env python3
"""A second reader of the parameter file (.prm), written from the file's tables: prints the
version, the instrument category and the fields of the beat, velocity and choking records by
name. Usage: prm_dump.py FILE [BYTES_BEFORE_CHOKING]; the second argument is the size of the
groove and hammer-on records between the velocity and the choking records."""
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


def record(data, at, fields, group):
    for name, kind in fields:
        size = struct.calcsize("<" + kind)
        (value,) = struct.unpack_from("<" + kind, data, at)
        print("%s.%s=%r" % (group, name, value))
        at += size
    return at


def main():
    data = open(sys.argv[1], "rb").read()
    skip = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    n = data[0]
    print("version=%s" % data[1:1 + n].decode("ascii"))
    at = 1 + n
    (category,) = struct.unpack_from("<i", data, at)
    print("instrumentCategory=%d" % category)
    at = record(data, at + 4, BEAT, "beat")
    at = record(data, at, VELO, "velocity")
    record(data, at + skip, CHOKING, "choking")


if __name__ == "__main__":
    main()
