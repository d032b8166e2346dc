// Argument types of rule text: what one argument of a call is (a number, a variable read or
// written, an event, an event's value, a group of events). A signature gives, per argument
// position, the mask of the types it accepts.
#pragma once

enum : int {
  ARGTYPE_NUM = 0x0001,
  ARGTYPE_STR = 0x0002,
  ARGTYPE_VAL = 0x0004,
  ARGTYPE_VAL_OUT = 0x0008,
  ARGTYPE_RESERVED = 0x0010,
  ARGTYPE_STRVAR = 0x0020,
  ARGTYPE_STRVAR_OUT = 0x0040,
  ARGTYPE_ARY = 0x0080,
  ARGTYPE_ARY_OUT = 0x0100,
  ARGTYPE_VARY = 0x0200,
  ARGTYPE_VARY_OUT = 0x0400,
  ARGTYPE_EVNT = 0x0800,
  ARGTYPE_EVNT_MEMBER = 0x1000,
  ARGTYPE_EVNT_OUT = 0x2000,
  ARGTYPE_EVNT_GROUP = 0x4000,

  ARGMASK_VALUE = ARGTYPE_NUM | ARGTYPE_VAL | ARGTYPE_RESERVED | ARGTYPE_EVNT_MEMBER,
  ARGMASK_VALUE_OR_STRING = ARGMASK_VALUE | ARGTYPE_STR | ARGTYPE_STRVAR,
  ARGMASK_STRING = ARGTYPE_STR | ARGTYPE_STRVAR,
  ARGMASK_EVENTS = ARGTYPE_ARY | ARGTYPE_VARY | ARGTYPE_EVNT_GROUP,
};

enum : int {
  REFKIND_PLAIN = 1,
  REFKIND_READ = 2,
  REFKIND_WRITE = 4,
};
