/*
 * The plain heading makes and copies plain AnyColumn objects, does nothing to records, and turns a
 * null display name into an empty string. genericHeading gives the one shared nameless heading
 * that AnyColumn uses when it is handed a null heading.
 */
#include "report/AnyColHead.h"

#include "report/AnyColumn.h"

AnyColHead::AnyColHead(const char* const* list, const UnitList* units, int group_,
                       int smallDigits_, int digitLimit_, int largeDigits_)
    : Heading(list),
      unitList(units),
      group(group_),
      smallDigits(smallDigits_),
      digitLimit(digitLimit_),
      largeDigits(largeDigits_) {}

AnyColHead::~AnyColHead() = default;

AnyColumn* AnyColHead::copyColumn(const AnyColumn& source) const {
  return new AnyColumn(source);
}

AnyColumn* AnyColHead::makeColumn(int position) const { return new AnyColumn(this, position); }

void AnyColHead::clearField(Row&) const {}

void AnyColHead::setFieldInt(Row&, int) const {}

std::string AnyColHead::plotRange(const Units*, int) const { return "[*:*]"; }

std::string AnyColHead::nameFor(std::size_t width) const {
  const char* name = nameFitting(width);
  return name ? name : "";
}

std::string AnyColHead::firstName() const {
  return names() && names()[0] ? names()[0] : "";
}

const AnyColHead& genericHeading() {
  // A function-local static is built on the first call, so a column made during another file's
  // static initialisation still finds it.
  static const AnyColHead generic(nullptr, nullptr, 0, 4, 8, 6);
  return generic;
}
