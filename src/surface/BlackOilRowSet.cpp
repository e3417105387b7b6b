// The record sets of the PVTO and PVTG tables: a treap in element order whose subtrees carry the
// ranges of their keys, searched with the ranges as bounds of the tolerant comparison.
#include <cmath>
#include <limits>

#include "surface/BlackOilWriters.h"

namespace {

constexpr std::size_t noPosition = std::numeric_limits<std::size_t>::max();
constexpr double infinity = std::numeric_limits<double>::infinity();

bool below(double a, double b) { return tolerantlyBelow(a, b); }

}  // namespace

// The keys of a new element, and whether the ranges may bound the comparison with each: only a
// finite value compares monotonically with every finite one.
struct BO_RowSet::Probe {
  double key[2];
  bool bounded[2];
};

BO_RowSet::BO_RowSet(double BO_Props::*firstKey, double BO_Props::*secondKey, bool secondFalls)
    : first(firstKey), second(secondKey), falls(secondFalls) {}

bool BO_RowSet::comesBefore(const double (&a)[2], const double (&b)[2]) const {
  if (below(a[0], b[0])) return true;
  if (below(b[0], a[0])) return false;
  return falls ? below(b[1], a[1]) : below(a[1], b[1]);
}

void BO_RowSet::update(std::uint32_t at) {
  Node& n = nodes[at];
  n.size = 1;
  for (int k = 0; k < 2; ++k) {
    const bool finite = std::isfinite(n.key[k]);
    n.range[k] = finite ? Range{n.key[k], n.key[k], false} : Range{infinity, -infinity, true};
  }
  for (const std::uint32_t child : {n.left, n.right}) {
    if (child == none) continue;
    const Node& c = nodes[child];
    n.size += c.size;
    for (int k = 0; k < 2; ++k) {
      Range& r = n.range[k];
      if (c.range[k].low < r.low) r.low = c.range[k].low;
      if (c.range[k].high > r.high) r.high = c.range[k].high;
      r.nonFinite = r.nonFinite || c.range[k].nonFinite;
    }
  }
}

std::uint32_t BO_RowSet::merge(std::uint32_t a, std::uint32_t b) {
  if (a == none) return b;
  if (b == none) return a;
  if (nodes[a].priority > nodes[b].priority) {
    const std::uint32_t joined = merge(nodes[a].right, b);
    nodes[a].right = joined;
    update(a);
    return a;
  }
  const std::uint32_t joined = merge(a, nodes[b].left);
  nodes[b].left = joined;
  update(b);
  return b;
}

void BO_RowSet::split(std::uint32_t at, std::size_t count, std::uint32_t& front,
                      std::uint32_t& back) {
  if (at == none) {
    front = back = none;
    return;
  }
  const std::uint32_t left = nodes[at].left;
  const std::size_t leftSize = left == none ? 0 : nodes[left].size;
  std::uint32_t inner = none;
  if (count <= leftSize) {
    split(left, count, front, inner);
    nodes[at].left = inner;
    back = at;
  } else {
    split(nodes[at].right, count - leftSize - 1, inner, back);
    nodes[at].right = inner;
    front = at;
  }
  update(at);
}

bool BO_RowSet::holdsLevel(std::uint32_t at, const Probe& probe) const {
  if (at == none) return false;
  const Node& n = nodes[at];
  // Level in a key: neither value lies below the other. Some element of the subtree can have
  // that only when the lowest value does not lie above the probe's and the highest not below.
  for (int k = 0; k < 2; ++k) {
    if (!probe.bounded[k] || n.range[k].nonFinite) continue;
    if (below(probe.key[k], n.range[k].low) || below(n.range[k].high, probe.key[k])) return false;
  }
  if (!comesBefore(probe.key, n.key) && !comesBefore(n.key, probe.key)) return true;
  return holdsLevel(n.left, probe) || holdsLevel(n.right, probe);
}

std::size_t BO_RowSet::firstAfter(std::uint32_t at, const Probe& probe) const {
  if (at == none) return noPosition;
  const Node& n = nodes[at];
  // The probe comes before an element when it lies below it in the first key, or is not above
  // it there and lies before it in the second.
  const bool firstBounded = probe.bounded[0] && !n.range[0].nonFinite;
  const bool secondBounded = probe.bounded[1] && !n.range[1].nonFinite;
  const bool belowSome = !firstBounded || below(probe.key[0], n.range[0].high);
  const bool notAboveSome = !firstBounded || !below(n.range[0].high, probe.key[0]);
  const bool beforeSome = !secondBounded || (falls ? below(n.range[1].low, probe.key[1])
                                                   : below(probe.key[1], n.range[1].high));
  if (!belowSome && !(notAboveSome && beforeSome)) return noPosition;

  const std::size_t inLeft = firstAfter(n.left, probe);
  if (inLeft != noPosition) return inLeft;
  const std::size_t leftSize = n.left == none ? 0 : nodes[n.left].size;
  if (comesBefore(probe.key, n.key)) return leftSize;
  const std::size_t inRight = firstAfter(n.right, probe);
  return inRight == noPosition ? noPosition : leftSize + 1 + inRight;
}

bool BO_RowSet::insert(const BO_Row& row) {
  Probe probe{{row.props->*first, row.props->*second}, {false, false}};
  for (int k = 0; k < 2; ++k) probe.bounded[k] = std::isfinite(probe.key[k]);
  if (holdsLevel(root, probe)) return false;
  std::size_t at = firstAfter(root, probe);
  if (at == noPosition) at = size();

  // A fixed sequence of priorities: the shape of the tree does not change the order it holds.
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  const auto added = static_cast<std::uint32_t>(nodes.size());
  nodes.push_back(Node{row, {probe.key[0], probe.key[1]}, {}, none, none, 1, seed});
  update(added);
  std::uint32_t front = none, back = none;
  split(root, at, front, back);
  root = merge(merge(front, added), back);
  return true;
}

std::vector<BO_Row> BO_RowSet::items() const {
  std::vector<BO_Row> out;
  out.reserve(size());
  std::vector<std::uint32_t> path;
  std::uint32_t at = root;
  while (at != none || !path.empty()) {
    while (at != none) {
      path.push_back(at);
      at = nodes[at].left;
    }
    at = path.back();
    path.pop_back();
    out.push_back(nodes[at].row);
    at = nodes[at].right;
  }
  return out;
}
