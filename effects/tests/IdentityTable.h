// The identities every deliverable must carry, written out as the literal registry strings
// hosts and stored songs know them by; tests compare the built modules against these rows, never
// against the code's own constants.
#pragma once

#include <ostream>

namespace fxtest {

// Holds the expected names and identifiers of the effect modules as plain text, one constant row
// per module, with a print hook that labels a row in GoogleTest output. No value comes from the
// effect headers, so a constant changed there shows up as a mismatch instead of moving both sides
// of the comparison. The fields are pointers to literals, so compare their text: == would compare
// addresses.
struct Identity {
  // Bare module name without path or extension, unique among the rows.
  const char* module;
  const char* displayName;  // string 102, the effects key value and the page title
  // Cannot be derived from the module name: fxdelay2 has "delaylr" and fxdistort has "dist".
  const char* shortName;    // string 100
  // Braced form with upper-case hex digits, 38 characters in all, so a plain string comparison
  // needs the other side in the same case and with braces.
  const char* clsid;
  const char* pageClsid;
  const char* ieff;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Identity; without it a failing row would print as raw bytes.
inline void PrintTo(const Identity& id, std::ostream* os) { *os << id.module; }

// Rows are filled by position and all six fields have the same type, so two swapped strings would
// still compile; keep the order of the struct.
inline constexpr Identity kIdentities[] = {
    {"fxecho", "ECHO", "echo", "{6809412C-37E5-4345-B65E-29D2AF6C9AB3}", "{EAA25138-3390-4E5F-A224-75E30EE323FB}",
     "{C7B0352E-48D4-4C61-B325-0FC0F1ABA2D0}"},
    {"fxdelay2", "DELAY L,R", "delaylr", "{5AB5EFEE-00F6-46F3-9CF6-18EE66C7EEA7}",
     "{BC418A51-A46B-4563-AF05-3138E70E494B}", "{844B0E95-B840-4656-9997-3D0B82BA1DD8}"},
    {"fxchorus", "CHORUS", "chorus", "{02EB3565-7EEB-4AD6-9C77-F9FFA5F49B35}",
     "{76C47298-C1AC-4A6C-B8DC-9B33E9F52976}", "{327E12AA-0AAE-487B-BEBD-C4AE5FC02354}"},
    {"fxdelay3", "DELAY L,C,R", "delaylcr", "{3ABB43D4-D013-46AE-B1D5-6FB2E684992E}",
     "{9BA6B374-0E75-49A4-A96A-10F69D84EDC4}", "{AE70CE58-756F-46C5-B8A7-728CF97448AF}"},
    {"fxxdelay", "CROSS DELAY", "xdelay", "{97D783DF-BF10-4B3E-AC97-BC7E2351933A}",
     "{79FDDAD5-6379-45AB-85AA-513B488303E4}", "{5BEE2BF4-100D-4489-A82E-4DF78344A2C3}"},
    {"fxflange", "FLANGER", "flange", "{6045274B-C65B-43AD-B530-030E0B592976}",
     "{EF88311B-6068-4B4A-9AAF-6637F7983482}", "{3F5B0F8A-E87D-42F7-86A6-60246FABACD3}"},
    {"fxdistort", "DISTORTION/OVERDRIVE", "dist", "{F730D4EE-A2B1-474B-8280-C1DD18F2D900}",
     "{A1FC2AA0-FA11-46AB-9EC4-4952C5EFD15A}", "{73C0693A-BF24-4FF8-8F87-F18F101D2BCD}"},
    {"fxgate", "GATE REVERB", "gate", "{39F6A594-62F8-4F58-BA50-507A48CFEDC2}",
     "{094C61E2-1DC8-4A3D-8177-43B9258051E1}", "{F428F213-E221-4228-86D4-A15EF5445FA4}"},
    {"fxsymph", "SYMPHONIC", "symphonic", "{1F42C384-CB8E-4789-9191-94C1E112A790}",
     "{28E91F44-B30B-41B0-AF10-7F4FF0758DFC}", "{C634F87D-2A46-4B92-8C1B-7F2A8F459EB6}"},
    {"fxearly", "EARLY REFLECTION", "er", "{97139741-464A-4B56-9604-D252F86A0B55}",
     "{3D3B5EED-4A9E-407B-90B9-0D4A5E38D5A1}", "{8B3E9254-E647-4E65-9E34-BFD3130225B6}"},
    {"fxphaser", "PHASER", "phaser", "{6FBE6BBF-71FD-468C-95D1-8781CB2242D1}",
     "{5A652D04-53AC-4340-BA89-351536381C8B}", "{243B1787-EE93-4448-A65B-5E72BA2C6B36}"},
    {"fxrotary", "ROTARY SPEAKER", "rtsp", "{6580C119-769D-44E9-A1A2-D628A4F80353}",
     "{2F9F9643-31A5-45FF-9DCC-EB2C68012AAD}", "{30D9403E-8BB8-493B-A38D-B50B93065AD3}"},
    {"fxampsim", "AMP SIMULATOR", "amp", "{0E4035A4-2667-446C-942C-DE7E1B5ECD66}",
     "{600EF1D3-2D15-4169-B2F7-0597E5D386D0}", "{FD769841-FD40-45E8-A90D-E01B6BFA0C19}"},
    {"fxautowah", "AUTO WAH", "awah", "{6646D841-F105-4AEA-B670-C416319BF9F5}",
     "{48B7CFA7-E454-4A07-B244-88477BB6069A}", "{C0AD971E-75AA-4ADD-B703-A2BEC5CBDB2A}"},
    {"fxautopan", "AUTO PAN", "apan", "{1D3351E9-CD04-4874-8CC6-9DEE0914DD50}",
     "{062159D9-FAB6-46A3-BFC2-8A0366DAFA69}", "{3D8C4AD9-163A-4811-8C1B-0AE8DCF62828}"},
    {"fxcomp", "COMPRESSOR", "comp", "{27D99B2A-8B6F-40FE-A969-6D5A2931974E}",
     "{40768C11-B51B-4B4F-AA26-16709C9EB67A}", "{334D049B-1E1B-45A0-9778-024433CDD221}"},
};

}  // namespace fxtest
