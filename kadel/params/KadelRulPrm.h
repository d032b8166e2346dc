// The rule-parameter groups and their container, the parameter set the plug-in's document
// holds: one instance of every group, linked to the beat group, and the instrument category.
#pragma once

#include <memory>

#include "kadel/params/KadelRulPrmBase.h"
#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmBrass.h"
#include "kadel/params/KadelRulPrmChoking.h"
#include "kadel/params/KadelRulPrmGroove.h"
#include "kadel/params/KadelRulPrmGuitar.h"
#include "kadel/params/KadelRulPrmInit.h"
#include "kadel/params/KadelRulPrmPerform.h"
#include "kadel/params/KadelRulPrmStroke.h"
#include "kadel/params/KadelRulPrmVelo.h"
#include "kadel/params/KadelRulPrmVibrato.h"

// Shows the parameter file's notices and asks for the values a conversion needs: the window's
// confirmation dialog, a scripted double in tests.
class IKadelConfirm {
 public:
  virtual ~IKadelConfirm() = default;
  // A notice, or with showNumber 5 a number field bounded by minimum and maximum that starts at
  // `number`; 1 and the number after OK, else 0.
  virtual int Run(const CString& text, int showNumber, int maximum, int minimum, int& number) = 0;
};

// The parameter set: one instance of every group, in this order, linked once at construction.
// It is the parameter file (.prm).
class CKadelRulPrmSet : public CObject {
 public:
  CKadelRulPrmSet() { InitGroups(); }
  ~CKadelRulPrmSet() override = default;
  CKadelRulPrmSet(const CKadelRulPrmSet&) = delete;
  CKadelRulPrmSet& operator=(const CKadelRulPrmSet&) = delete;

  // Defaults and links.
  void InitGroups();

  // Writes the current version, or reads a file; the outcome is Exchange's.
  void Serialize(CArchive& ar) override { Exchange(ar); }
  // 1 when the file was written or read. A load that fails (an unknown or refused version, a
  // damaged or short file) has said why in a notice and changed no value; the derived values
  // are recomputed after every load.
  int Exchange(CArchive& ar);
  // Versions that begin with "1.".
  int LoadVersion1(const CString& version, CArchive& ar, const char* currentVersion);
  int LoadVer2104(CArchive& ar, const CString& version, const char* currentVersion);
  // An accepted older version: its conversion notice (and prompt), then every group that the
  // file holds with the reader of its layout, then what the layout lacks.
  int LoadConverted(CArchive& ar, const CString& version, const char* currentVersion);
  // Without a dialog installed nothing is shown: the result is 0 and the number 120.
  int ShowConfirm(const CString& text, int showNumber, int maximum, int minimum, int& number);
  void SetConfirm(IKadelConfirm* confirm) { m_confirm = confirm; }
  void UpdateDerivedValues();

  // The group that builds a rule set or subroutine group, or null.
  CKadelRulPrm* SetOwner(int number);
  CKadelRulPrm* SubOwner(int number);

  CKadelRulPrmBeat beat;
  CKadelRulPrmVelo velocity;
  CKadelRulPrmGroove groove;
  CKadelRulPrmHammer hammer;
  CKadelRulPrmChoking choking;
  CKadelRulPrmVibrato vibrato;
  CKadelRulPrmInit init;
  CKadelRulPrmFretNoise fretNoise;
  CKadelRulPrmAnalysis analysis;
  CKadelRulPrmStroke stroke;
  CKadelRulPrmFilterEg filterEg;
  CKadelRulPrmFreeSet freeSet;
  CKadelRulPrmFngr fingering;
  CKadelRulPrmTempo tempo;
  CKadelRulPrmPedal pedal;
  CKadelRulPrmStrumTime strumTime;
  CKadelRulPrmBrass brass;
  CKadelRulPrmFreeSet freeSet2;
  int32_t instrumentCategory = 0;

 private:
  // The file after its version text.
  int Read(CArchive& ar, const CString& version);
  // Whether the rest of the file, a file of the current version, holds every record whole
  // (measured without reading it).
  bool HoldsCurrentLayout(CArchive& ar);
  void Notice(const CString& text);
  // Copies the values a parameter file holds (every group but the start-up and analysis ones,
  // which no file writes), keeping this set's links.
  void TakeValues(const CKadelRulPrmSet& from);
  void Link();

  IKadelConfirm* m_confirm = nullptr;
  std::unique_ptr<CKadelRulPrmSet> m_saved;
};
