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

void LabelDemoEntries(std::vector<CDemoEntry>& list) {
    // Sorted by description, equal ones stand together.
    for (size_t i = 0; i < list.size(); ++i) {
        CDemoEntry& e = list[i];
        auto same = [&](size_t j) {
            return j < list.size() && strcasecmp(list[j].description.GetString(), e.description.GetString()) == 0;
        };
        e.label = e.description;
        if (!(i > 0 && same(i - 1)) && !same(i + 1)) continue;
        std::string name = std::filesystem::path(AfxResolvePath(e.file)).stem().string();
        e.label += (" (" + name + ")").c_str();
    }
}
