// The expression part of the note-and-expression data file: one "Expn" chunk of records, each
// the kind's three identifier bytes, the body length and the body with the kind's fields.
// Saving takes a snapshot of every expression of the tree; a kind the file cannot hold, more
// than 255 targets or a text longer than 255 bytes make the save fail, naming the expression,
// and nothing is written. Loading places each expression in the expression block of its first
// target's work block, or of the conductor's block for kinds without targets.
// Operations return 0 for success and 1 for failure.
#pragma once

#include <vector>

#include "kadel/expr/KadelExp.h"
#include "platform/afx/Archive.h"

class CKadelDat;
class CKadelDatExp;

// A kind the file stores: its class name (for a family of kinds, the family's base class) and
// the record's identifier bytes as written.
struct KadelStoredKind {
  const char* name;
  BYTE id[3];
};
// Every kind the file stores, in the order the records are looked up.
std::vector<KadelStoredKind> KadelStoredExpKinds();

class CKadelDatExpEvnt : public CObject {
 public:
  explicit CKadelDatExpEvnt(CKadelDatExp* owner) : m_owner(owner) {}
  CKadelDatExpEvnt(const CKadelDatExpEvnt&) = delete;

  virtual void Clear();
  virtual CKadelDatExp* GetOwner() const { return m_owner; }
  virtual CKadelExpEvnt* GetExpEvnt() const { return m_exp; }
  virtual DWORD GetLen() const { return static_cast<DWORD>(m_body.size()); }
  virtual DWORD GetLenID() const { return static_cast<DWORD>(m_id.size()); }
  // Bytes of the body length as a variable-length quantity.
  virtual DWORD GetLenLen() const;
  virtual const std::vector<BYTE>& GetBuffer() const { return m_body; }
  virtual const std::vector<BYTE>& GetID() const { return m_id; }
  virtual void SetOwner(CKadelDatExp* owner) { m_owner = owner; }
  // Encodes the expression: identifier, then body. 1 (reported) for a kind the file cannot
  // hold or values beyond its layout; the record is then empty.
  virtual int SetExpEvnt(CKadelExpEvnt* e);
  // Writes identifier, body length and body; an empty record writes nothing and fails.
  virtual int Save(CArchive* ar);
  // Reads one record into a new expression numbered `number`; *count receives its bytes.
  // `limit` bytes are left in the chunk: no length may reach beyond them.
  virtual int Load(CArchive* ar, CKadelWrk* wrk, CKadelExp* exp, unsigned long number, DWORD limit, DWORD* count);
  virtual void DispErrMsg(CString heading, CString content, CString member, CString detail, int level);

 private:
  CKadelDatExp* m_owner;
  CKadelExpEvnt* m_exp = nullptr;
  std::vector<BYTE> m_id;
  std::vector<BYTE> m_body;
};

class CKadelDatExp : public CObject {
 public:
  explicit CKadelDatExp(CKadelDat* owner = nullptr) : m_owner(owner) {}
  CKadelDatExp(const CKadelDatExp&) = delete;
  ~CKadelDatExp() override { ClearEvntList(); }

  virtual void Clear();
  virtual CKadelDat* GetOwner() const { return m_owner; }
  virtual CKadelExp* GetExp() const { return m_exp; }
  virtual CTypedPtrList<CObList, CKadelDatExpEvnt*>* GetEvntList() { return &m_evnts; }
  // The bytes Save writes after the chunk head.
  virtual DWORD GetLen() const;
  virtual void SetOwner(CKadelDat* owner) { m_owner = owner; }
  // Encodes every expression of the tree in order; 1 when one of them could not be encoded
  // (each such expression is reported).
  virtual int SetExp(CKadelExp* exp);
  // Fails, writing nothing, without expression data or when an expression could not be
  // encoded.
  virtual int Save(CArchive* ar);
  // Reads the chunk into the (empty) expression data over the work data just loaded.
  virtual int Load(CArchive* ar, CKadelWrk* wrk, CKadelExp* exp);
  virtual void ClearEvntList();
  virtual void DispErrMsg(CString heading, CString content, CString member, CString detail, int level);

 private:
  CKadelDat* m_owner;
  CKadelExp* m_exp = nullptr;
  bool m_failed = false;
  CTypedPtrList<CObList, CKadelDatExpEvnt*> m_evnts{10};
};
