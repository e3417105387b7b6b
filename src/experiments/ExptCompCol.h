#pragma once
// A per-component or per-lump column of the experiment tables: one element of one vector field of
// the stage record (components first, lumps after them), made for the characterisation in force
// while an experiment is read. Its names come from a template with "?" standing for the
// component or lump name: "Z-?" gives the keyword "Z-C1" for component C1. Every column made is
// kept for the whole run, because the tables read with it point at it.

#include <vector>

#include "experiments/ExptData.h"
#include "report/VecTableHead.h"

class ExptCompCol : public VecTableHead<double, std::vector<double>> {
public:
  using Member = std::vector<double> ExptData::*;

  // list: {long name, short heading, null, keyword, null}; member null: no field.
  ExptCompCol(const char* const* list, const UnitList* units, double lower, double upper,
              Member member, int entry);
  ~ExptCompCol() override;

  // Makes the column of element entry from the template {long name, short heading, keyword},
  // keeps it in the class-wide list of PVTzExpt and registers it in the working dictionary; a
  // keyword already there is a fatal duplicate keyword.
  static ExptCompCol* make(int entry, const char* name, const char* keywordName,
                           const char* const* nameTemplate, Member member,
                           const UnitList* units, double lower, double upper);
};
