// Ready-made system exclusive messages as trees of named templates: from the device's
// "SysexTemplate.ini", from the dump blocks of its preset file (".tpm"), from the parameter
// changes its parameter table describes, and the built-in universal messages of the GM level.
// A template's bytes text holds each byte as two hexadecimal digits and a blank, without F0 and
// ending with F7; an "@" stands before every digit the user may overtype.
#pragma once

#include <string>
#include <vector>

#include "interfaces/Database.h"

namespace entrybank {

struct CTemplateItem;
using TemplateList = std::vector<CTemplateItem>;

// A group (empty bytes text) or a template.
struct CTemplateItem {
  std::string name;
  std::string bytes;
  TemplateList children;
};

// "%02X " of the value, its digits marked where the range lets them change: both when the high
// digits of lowest and highest differ, else the low one when the low digits differ.
std::string TemplateByte(BYTE lowest, BYTE highest, BYTE value);

// Reads the "Templates" tree of the current profile file (the device's SysexTemplate.ini).
class CSysexTemplateFile {
 public:
  void Read(TemplateList* list);

 private:
  void ReadLevel(const std::string& section, TemplateList* list, int depth);
};

// The dump blocks of a preset file as groups of templates, one group a block.
class CSysexRequestTemplates {
 public:
  void Build(const std::string& path, TemplateList* list);
};

// Parameter changes (43 1n 4C) of the device's parameter table, grouped by group name, and the
// universal messages of the GM level.
class CParamTemplateBuilder {
 public:
  CParamTemplateBuilder(IDeviceVoiceTable* table, BYTE gmLevel) : m_table(table), m_gmLevel(gmLevel) {}
  void Build(TemplateList* list);
  void AddParamGroups(TemplateList* list);
  void AddUniversal(TemplateList* list);

 private:
  IDeviceVoiceTable* m_table;
  BYTE m_gmLevel;
};

}  // namespace entrybank
