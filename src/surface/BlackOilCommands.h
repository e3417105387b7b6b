#pragma once
// BLACK& and its block: ID, COLL&, PROC&, PRES&, VER&, PLOT&, ECLIPSE, SENSOR and UNIT& with
// METRIC (DEFAULT), FIELD or LAB&. The sub-keywords act only while the input is read; the
// command makes its table in the final evaluation alone, into the black-oil report file that
// the first table of the run opens.

#include "input/Key_User.h"
#include "surface/BlackOil.h"
#include "workspace/EOSLab.h"

using BlackOilCommand = UserCmd<EOSLab, BlackOil_Data>;

struct BO_ID_Data {};
struct BO_Coll_Data {};
struct BO_Proc_Data {};
struct BO_Pres_Data {};
struct BO_Version_Data {};
struct BO_Plot_Data {};
struct BO_Eclipse_Data {};
struct BO_Sensor_Data {};
struct BO_Units_Data {
  void (BlackOil_Data::*preset)() = nullptr;  // null: none chosen
};
struct Metric_Data {};
struct Field_Data {};
struct Lab_Data {};

using BlackOilUnitsCommand = UserCmd<BlackOilCommand, BO_Units_Data>;

template <>
void UserCmd<EOSLab, BlackOil_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<EOSLab, BlackOil_Data>::reset(Writer& writer);
template <>
void UserCmd<EOSLab, BlackOil_Data>::execute(Writer& writer);

// The run's black-oil report file (null until it opened) and table number.
OutFile* blackOilReportFile();
int blackOilTableNumber();
// Finishes the report file and the Eclipse and Sensor files as the frame finishes the report
// (Program::finishRunFile) and forgets them. The frame calls it at the end of every run.
void closeBlackOilFiles();
