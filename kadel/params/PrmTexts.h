// The parameter groups' own texts, as Shift-JIS bytes.
#pragma once

namespace zep::kadel::prmtext {
// ***ここまで
inline constexpr const char* kDebugUpTo = "***\x82\xB1\x82\xB1\x82\xDC\x82\xC5";
// Preは何和音
inline constexpr const char* kPreChordSize = "Pre\x82\xCD\x89\xBD\x98" "a" "\x89\xB9";
// 読込みに失敗しました。
inline constexpr const char* kLoadFailed = "\x93\xC7\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// 読込みに失敗しました。ver.
inline constexpr const char* kLoadFailedVer = "\x93\xC7\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "Bver.";
// ; 初期設定
inline constexpr const char* kInitHeading = "; \x8F\x89\x8A\xFA\x90\xDD\x92\xE8";
// #procNest:1  ; ｾｯﾄごとに全音符を走査する
inline constexpr const char* kProcNest = "#procNest:1  ; \xBE\xAF\xC4\x82\xB2\x82\xC6\x82\xC9\x91S\x89\xB9\x95\x84\x82\xF0\x91\x96\x8D\xB8\x82\xB7\x82\xE9";
// このﾊﾞｰｼﾞｮﾝ[ ... ]はサポートしていません。(newline)古過ぎます。
inline constexpr const char* kTooOldHead = "\x82\xB1\x82\xCC\xCA\xDE\xB0\xBC\xDE\xAE\xDD[";
inline constexpr const char* kTooOldTail = "]\x82\xCD\x83T\x83|\x81[\x83g\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B\n\x8C\xC3\x89\xDF\x82\xAC\x82\xDC\x82\xB7\x81" "B";
// velo最大値, velo最小値: the labels of the largest and smallest velocity.
inline constexpr const char* kVeloMax = "velo\x8D\xC5\x91\xE5\x92l";
inline constexpr const char* kVeloMin = "velo\x8D\xC5\x8F\xAC\x92l";
// [v]を[2.104]に変換します。 (the conversion notice) and the prompts for the values a conversion
// needs: the group time of CutAlt, the reference tempo.
inline constexpr const char* kConvertTo = "]\x82\xF0[";
inline constexpr const char* kConvertTail = "]\x82\xC9\x95\xCF\x8A\xB7\x82\xB5\x82\xDC\x82\xB7\x81" "B";
inline constexpr const char* kAskCutAlt = "\nCutAlt\x82\xCC\xB8\xDE\xD9\xB0\xCC\xDF\x8E\x9E\x8A\xD4\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
inline constexpr const char* kAskTempo = "\n\x8A\xEE\x8F\x80\x83" "e\x83\x93\x83|\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// The current version of the parameter file.
inline constexpr const char* kPrmVersion = "2.104";
}  // namespace zep::kadel::prmtext
