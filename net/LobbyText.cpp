// The lobby's small texts: rank titles, the name piece of an identity text
// and the window of the scrolling status line.
#include <algorithm>
#include <cstring>

#include "shell/OrvaneView.h"

namespace {
struct RankRow {
    int32_t from;
    const char* title;
};
// From the top: a rating belongs to the first row whose bound it reaches.
const RankRow kRanks[] = {
    {1300, "supreme being"}, {1200, "emperor"},   {1160, "shogun"}, {1120, "lord"},   {1080, "daimyo"},
    {1040, "samurai"},       {1000, "ronin"},     {960, "mercenary"}, {800, "bandit"},
};
// Below every row.
constexpr const char* kLowestRank = "peasant";
}  // namespace

CString COrvaneView::GetRankTitle(int32_t rating) {
    for (const RankRow& r : kRanks)
        if (rating >= r.from) return r.title;
    return kLowestRank;
}

int COrvaneView::LongestRankTitle() {
    int longest = int(std::strlen(kLowestRank));
    for (const RankRow& r : kRanks) longest = std::max(longest, int(std::strlen(r.title)));
    return longest;
}

// The peer's text may be of any length: it is read where it stands, never
// copied into a buffer of fixed size.
CString COrvaneView::GetFirstToken(const CString& text) {
    const char* p = text;
    const int n = text.GetLength();
    int start = 0;
    while (start < n && p[start] == '|') ++start;
    int end = start;
    while (end < n && p[end] != '|') ++end;
    return text.Mid(start, end - start);
}

CString COrvaneView::FitMarqueeText(const CString& text, const CString& pad, int32_t offset, int32_t width) {
    const int len = text.GetLength();
    const int bare = len >= pad.GetLength() ? len - pad.GetLength() : len;
    if (bare < width) return text.Left(bare);
    if (len <= 0 || width <= 0) return CString();
    const int from = ((offset % len) + len) % len;
    CString turned = text.Mid(from) + text.Left(from);
    return turned.Left(width);
}
