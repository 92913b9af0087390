#include "net/DemoList.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "net/DemoFile.h"
#include "platform/afx/PathResolver.h"

void InsertDemoSorted(std::vector<CDemoEntry>& list, CDemoEntry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry, [](const CDemoEntry& a, const CDemoEntry& b) {
        return strcasecmp(a.description.GetString(), b.description.GetString()) < 0;
    });
    list.insert(at, std::move(entry));
}

namespace {
// Why the file `path` (a "demo*.dat" found in a folder) is no demo, or empty
// when it is one; a demo's description goes to `description`.
CString DemoDamage(const std::filesystem::directory_entry& e, CString& description) {
    std::error_code ec;
    if (e.is_directory(ec)) return "a folder, not a file";
    if (!e.is_regular_file(ec)) return "not a plain file";
    const uintmax_t size = e.file_size(ec);
    if (ec) return ec.message().c_str();
    if (size == 0) return "empty";
    if (size > DemoFormat::kMaxDemoBytes) {
        CString why;
        why.Format("%ju MB, far larger than any demo", size >> 20);
        return why;
    }
    std::ifstream in(e.path(), std::ios::binary);
    if (!in) return "cannot be read";
    char head[4 + 256] = {};
    in.read(head, sizeof head);
    if (!ReadDemoDescription(reinterpret_cast<const BYTE*>(head), size_t(in.gcount()), description))
        return "does not begin as a demo";
    return CString();
}
}  // namespace

std::vector<CDemoEntry> CollectDemos(const std::vector<CString>& folders, const std::vector<bool>& shipped) {
    namespace fs = std::filesystem;
    std::vector<CDemoEntry> list;
    for (size_t f = 0; f < folders.size(); ++f) {
        const std::string dir = AfxResolvePath(folders[f]);
        std::vector<fs::directory_entry> found;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() < 8 || strncasecmp(name.c_str(), "demo", 4) != 0 ||
                strcasecmp(name.c_str() + name.size() - 4, ".dat") != 0)
                continue;
            found.push_back(e);
        }
        std::sort(found.begin(), found.end());
        for (const fs::directory_entry& e : found) {
            const std::string name = e.path().filename().string();
            CDemoEntry entry;
            entry.damage = DemoDamage(e, entry.description);
            if (entry.Damaged()) entry.description.Format("Damaged: %s (%s)", name.c_str(), entry.damage.GetString());
            entry.file = folders[f] + name.c_str();
            entry.shipped = f < shipped.size() && shipped[f];
            InsertDemoSorted(list, std::move(entry));
        }
    }
    LabelDemoEntries(list);
    return list;
}

namespace {
bool SameText(const CString& a, const CString& b) { return strcasecmp(a.GetString(), b.GetString()) == 0; }

// `head` then `tail` in at most `letters` letters (any when 0): the tail
// whole, the head cut in the middle of what lies between its first `front`
// and its last `back` letters, which stay while there is room for them.
CString FitLabel(const std::string& head, const std::string& tail, int letters, size_t front = 0, size_t back = 0) {
    const std::string whole = head + tail;
    static const std::string cut = "...";
    if (letters <= 0 || int(whole.size()) <= letters) return whole.c_str();
    const int room = letters - int(tail.size()) - int(cut.size());
    // A tail that leaves the head no room is cut like a head; a row too
    // narrow even for the cut keeps what fits.
    if (room < 2) return tail.empty() ? CString(whole.substr(0, size_t(letters)).c_str()) : FitLabel(whole, "", letters);
    if (front + back > head.size() || int(front + back) + 2 > room) front = back = 0;
    const size_t middle = size_t(room) - front - back;
    const size_t keepFront = front + (middle + 1) / 2, keepBack = back + middle / 2;
    return (head.substr(0, keepFront) + cut + head.substr(head.size() - keepBack) + tail).c_str();
}
}  // namespace

void LabelDemoEntries(std::vector<CDemoEntry>& list, int letters) {
    // The head and tail of each label (a damaged file's reason is its
    // end), and what a cut of the head keeps: the battlefield a demo was
    // fought on; "Damaged: " and the file's extension.
    std::vector<std::string> heads(list.size()), tails(list.size());
    std::vector<size_t> fronts(list.size()), backs(list.size());
    static const std::string damaged = "Damaged: ";
    for (size_t i = 0; i < list.size(); ++i) {
        const CDemoEntry& e = list[i];
        std::string& head = heads[i];
        head = e.description.GetString();
        if (!e.Damaged()) {
            const size_t field = head.rfind(" @ ");
            backs[i] = field == std::string::npos ? 0 : head.size() - field;
            continue;
        }
        const std::string why = " (" + std::string(e.damage.GetString()) + ")";
        const size_t at = head.size() >= why.size() ? head.size() - why.size() : 0;
        if (head.compare(at, std::string::npos, why) == 0) {
            head.resize(at);
            tails[i] = why;
        }
        fronts[i] = head.compare(0, damaged.size(), damaged) == 0 ? damaged.size() : 0;
        backs[i] = std::filesystem::path(head).extension().string().size();
    }
    std::vector<bool> hasName(list.size());
    auto named = [&](size_t i) {
        if (hasName[i]) return;
        hasName[i] = true;
        const std::string name = std::filesystem::path(AfxResolvePath(list[i].file)).stem().string();
        tails[i] += " (" + name + ")";
    };
    // Sorted by description, equal ones stand together.
    for (size_t i = 0; i < list.size(); ++i) {
        const bool twin = (i > 0 && SameText(list[i - 1].description, list[i].description)) ||
                          (i + 1 < list.size() && SameText(list[i + 1].description, list[i].description));
        if (twin) named(i);
    }
    for (size_t i = 0; i < list.size(); ++i) list[i].label = FitLabel(heads[i], tails[i], letters, fronts[i], backs[i]);
    // Rows the cut left alike.
    if (letters <= 0) return;
    std::vector<bool> alike(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (SameText(list[i].label, list[j].label) && !SameText(list[i].description, list[j].description))
                alike[i] = alike[j] = true;
    for (size_t i = 0; i < list.size(); ++i)
        if (alike[i]) {
            named(i);
            list[i].label = FitLabel(heads[i], tails[i], letters, fronts[i], backs[i]);
        }
}
