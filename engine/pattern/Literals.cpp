#include "pattern/Literals.h"

#include <algorithm>
#include <utility>

namespace kiv::pattern {
namespace {

// Exact sets stay small so that joining them in a concatenation stays cheap.
constexpr size_t kMaxExact = 16;

bool Usable(const TLiteralSet& s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](const auto& x) { return x.empty(); });
}

size_t ShortestLength(const TLiteralSet& s) {
  size_t m = s.front().size();
  for (const auto& x : s) m = std::min(m, x.size());
  return m;
}

// A set is better when its shortest member is longer (fewer texts contain
// it), and among equals when it has fewer members.
bool Better(const TLiteralSet& a, const TLiteralSet& b) {
  if (!Usable(a)) return false;
  if (!Usable(b)) return true;
  const size_t la = ShortestLength(a), lb = ShortestLength(b);
  return la != lb ? la > lb : a.size() < b.size();
}

void Dedupe(TLiteralSet& s) {
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
}

// A member containing another member adds nothing: a text with it has the
// smaller one too.
TLiteralSet Minimal(TLiteralSet s) {
  Dedupe(s);
  std::stable_sort(s.begin(), s.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  TLiteralSet out;
  for (auto& x : s) {
    const bool covered = std::any_of(
        out.begin(), out.end(), [&](const auto& y) { return x.find(y) != std::u16string::npos; });
    if (!covered) out.push_back(std::move(x));
  }
  return out;
}

TLiteralSet Cross(const TLiteralSet& a, const TLiteralSet& b) {
  TLiteralSet out;
  out.reserve(a.size() * b.size());
  for (const auto& x : a) {
    for (const auto& y : b) out.push_back(x + y);
  }
  Dedupe(out);
  return out;
}

struct TInfo {
  TLiteralSet Required;
  std::optional<TLiteralSet> Exact;
  std::optional<TLiteralSet> LoopItem;  // "+" of an exact item: that item's texts
};

class TAnalyzer {
 public:
  explicit TAnalyzer(const TParseTree& tree) : FTree(tree) {}

  TInfo Analyze(uint32_t index) {
    const TNode& n = FTree[index];
    TInfo info;
    switch (n.Kind) {
      case TNodeKind::Empty:
      case TNodeKind::Bol:
      case TNodeKind::Eol:
        info.Exact = TLiteralSet{u""};
        break;
      case TNodeKind::Literal:
        info.Exact = TLiteralSet{std::u16string(1, n.Ch)};
        break;
      case TNodeKind::Any:
      case TNodeKind::Class:
      case TNodeKind::Star:
        break;
      case TNodeKind::Quest:
        info.Exact = Analyze(FTree.ChildrenOf(n)[0]).Exact;
        if (info.Exact && info.Exact->size() < kMaxExact) {
          info.Exact->push_back(u"");
          Dedupe(*info.Exact);
        } else {
          info.Exact.reset();
        }
        break;
      case TNodeKind::Plus: {
        TInfo item = Analyze(FTree.ChildrenOf(n)[0]);
        info.Required = std::move(item.Required);
        info.LoopItem = std::move(item.Exact);
        break;
      }
      case TNodeKind::Concat:
        info = AnalyzeConcat(n);
        break;
      case TNodeKind::Alt:
        info = AnalyzeAlt(n);
        break;
    }
    if (info.Exact && Better(*info.Exact, info.Required)) info.Required = *info.Exact;
    info.Required = Usable(info.Required) ? Minimal(std::move(info.Required)) : TLiteralSet{};
    return info;
  }

 private:
  // Neighbouring exact items join into runs (their cross product); the best
  // run or item set wins.
  TInfo AnalyzeConcat(const TNode& n) {
    TLiteralSet run{u""};
    TLiteralSet best;
    bool allExact = true;
    auto offer = [&best](const TLiteralSet& s) {
      if (Better(s, best)) best = s;
    };
    const uint32_t* items = FTree.ChildrenOf(n);
    for (uint32_t i = 0; i < n.Count; ++i) {
      const TNode& child = FTree[items[i]];
      if (child.Kind == TNodeKind::Literal) {  // the common case, without a cross product
        for (auto& s : run) s.push_back(child.Ch);
        continue;
      }
      TInfo item = Analyze(items[i]);
      if (item.LoopItem) {
        // x+ begins and ends with a match of x: the run ends with one and the
        // next run begins with one.
        allExact = false;
        const TLiteralSet& x = *item.LoopItem;
        if (run.size() * x.size() <= kMaxExact) {
          offer(Cross(run, x));
        } else {
          offer(run);
        }
        offer(item.Required);
        run = x;
      } else if (item.Exact) {
        if (run.size() * item.Exact->size() <= kMaxExact) {
          run = Cross(run, *item.Exact);
        } else {
          allExact = false;
          offer(run);
          run = std::move(*item.Exact);
        }
      } else {
        allExact = false;
        offer(run);
        offer(item.Required);
        run = {u""};
      }
    }
    offer(run);
    TInfo info;
    info.Required = std::move(best);
    if (allExact) info.Exact = std::move(run);
    return info;
  }

  TInfo AnalyzeAlt(const TNode& n) {
    TLiteralSet required;
    TLiteralSet exact;
    bool requiredOk = true, exactOk = true;
    const uint32_t* branches = FTree.ChildrenOf(n);
    for (uint32_t i = 0; i < n.Count; ++i) {
      TInfo branch = Analyze(branches[i]);
      if (Usable(branch.Required)) {
        required.insert(required.end(), branch.Required.begin(), branch.Required.end());
      } else {
        requiredOk = false;
      }
      if (branch.Exact) {
        exact.insert(exact.end(), branch.Exact->begin(), branch.Exact->end());
      } else {
        exactOk = false;
      }
    }
    TInfo info;
    if (requiredOk) info.Required = std::move(required);
    Dedupe(exact);
    if (exactOk && exact.size() <= kMaxExact) info.Exact = std::move(exact);
    return info;
  }

  const TParseTree& FTree;
};

}  // namespace

TLiteralInfo AnalyzeLiterals(const TParseTree& tree) {
  TInfo info = TAnalyzer(tree).Analyze(tree.Root);
  return {std::move(info.Required), std::move(info.Exact)};
}

}  // namespace kiv::pattern
