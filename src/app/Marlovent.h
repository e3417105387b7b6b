#pragma once
// The application object: the program frame with the workspace as its only member.

#include "base/Program.h"
#include "workspace/EOSLab.h"

class Marlovent : public Program {
public:
  // Names the product for the banner and the default file names.
  Marlovent();
  ~Marlovent() override;

  // Points the regression at the workspace, which reads, evaluates and reports the whole input.
  void execute(Reader& reader, Writer& writer) override;

  EOSLab& workspace() { return lab; }

private:
  EOSLab lab;
};
