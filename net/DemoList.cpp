#include "net/DemoList.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <map>

#include "net/DemoFile.h"
#include "platform/afx/PathResolver.h"

void InsertDemoSorted(std::vector<CDemoEntry>& list, CDemoEntry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry, [](const CDemoEntry& a, const CDemoEntry& b) {
        return strcasecmp(a.description.GetString(), b.description.GetString()) < 0;
    });
    list.insert(at, std::move(entry));
}

CString DemoFileDamage(const std::string& path, CString& description) {
    namespace fs = std::filesystem;
    description.Empty();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return ec.message().c_str();
    if (fs::is_directory(status)) return "a folder, not a file";
    if (!fs::is_regular_file(status)) return "not a plain file";
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return ec.message().c_str();
    if (size == 0) return "empty";
    if (size > DemoFormat::kMaxDemoBytes) {
        CString why;
        why.Format("%ju MB, far larger than any demo", size >> 20);
        return why;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        CString why;
        why.Format("cannot be read: %s", std::strerror(errno));
        return why;
    }
    const CString why = CheckDemoSetup(f, size, description);
    std::fclose(f);
    return why;
}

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
            entry.damage = DemoFileDamage(e.path().string(), entry.description);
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

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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

// How many letters from its start tell `name` from every one of `others`
// (letter case aside): one past the first letter where it leaves the one
// that follows it furthest.
size_t TellingLetters(const std::string& name, const std::vector<std::string>& others) {
    size_t common = 0;
    for (const std::string& o : others) {
        size_t n = 0;
        while (n < name.size() && n < o.size() &&
               std::tolower(static_cast<unsigned char>(name[n])) == std::tolower(static_cast<unsigned char>(o[n])))
            ++n;
        common = std::max(common, n);
    }
    return std::min(name.size(), common + 1);
}

// `name` in at most `room` letters: whole when it fits; else its first
// `telling` letters (what tells it from the names it would be taken for),
// "..." and as much of its end as the rest leaves room for; when even the
// telling letters do not fit, "..." and the letters about the last of them.
std::string CutName(const std::string& name, size_t telling, int room) {
    static const std::string cut = "...";
    if (room < 0 || name.size() <= size_t(room)) return name;
    if (room <= int(cut.size())) return name.substr(telling - std::min(telling, size_t(std::max(room, 1))), size_t(std::max(room, 1)));
    const size_t left = size_t(room) - cut.size();
    // The telling letter and a few after it, so that the word it begins
    // reads.
    if (telling > left) {
        const size_t end = std::min(name.size(), telling + left / 2);
        return cut + name.substr(end - left, left);
    }
    return name.substr(0, telling) + cut + name.substr(name.size() - (left - telling));
}
}  // namespace

void LabelDemoEntries(std::vector<CDemoEntry>& list, int letters) {
    namespace fs = std::filesystem;
    // Each label is a head, a damaged file's reason and, where the row
    // needs it, its file's name in brackets: the player's demos by their
    // names, the kit's as the game's own. What a cut of the head keeps:
    // the battlefield a demo was fought on; "Damaged: " and the file's
    // extension.
    const size_t n = list.size();
    std::vector<std::string> heads(n), whys(n), names(n), files(n);
    std::vector<size_t> fronts(n), backs(n);
    std::vector<bool> named(n);
    static const std::string damaged = "Damaged: ";
    for (size_t i = 0; i < n; ++i) {
        const CDemoEntry& e = list[i];
        std::string& head = heads[i];
        head = e.description.GetString();
        // The entry's file ends in its name as the folder spells it: no
        // look-up on the disk for a list of thousands read again and again.
        const std::string path = e.file.GetString();
        const size_t slash = path.find_last_of("/\\");
        files[i] = slash == std::string::npos ? path : path.substr(slash + 1);
        names[i] = (e.shipped ? "game's " : "") + fs::path(files[i]).stem().string();
        named[i] = e.shipped;
        if (!e.Damaged()) {
            const size_t field = head.rfind(" @ ");
            backs[i] = field == std::string::npos ? 0 : head.size() - field;
            continue;
        }
        const std::string why = " (" + std::string(e.damage.GetString()) + ")";
        const size_t at = head.size() >= why.size() ? head.size() - why.size() : 0;
        if (head.compare(at, std::string::npos, why) == 0) {
            head.resize(at);
            whys[i] = why;
        }
        fronts[i] = head.compare(0, damaged.size(), damaged) == 0 ? damaged.size() : 0;
        backs[i] = fs::path(head).extension().string().size();
    }
    // Of a demo's description beside a long name: its battlefield and a
    // little before it.
    static const size_t kHeadKept = 8;
    // A demo's name in its row, cut (when the row has no room for it
    // whole) so as to keep what tells it from `others`, the names of the
    // rows it would be taken for.
    auto nameIn = [&](size_t i, const std::vector<std::string>& others) {
        const size_t head = std::min(heads[i].size(), backs[i] + kHeadKept);
        const int room = letters - int(whys[i].size() + 3 + head);
        if (letters <= 0 || int(names[i].size()) <= room) return names[i];
        return CutName(names[i], TellingLetters(names[i], others), std::max(room, 1));
    };
    auto fit = [&](size_t i, const std::string& name) {
        const std::string tail = whys[i] + (named[i] ? " (" + name + ")" : std::string());
        return FitLabel(heads[i], tail, letters, fronts[i], backs[i]);
    };
    // Sorted by description, equal ones stand together: each is named, told
    // from the others of its description.
    for (size_t i = 0; i < n;) {
        size_t end = i + 1;
        while (end < n && SameText(list[i].description, list[end].description)) ++end;
        for (size_t k = i; k < end; ++k) {
            named[k] = named[k] || end - i > 1;
            std::vector<std::string> others;
            for (size_t j = i; j < end; ++j)
                if (j != k) others.push_back(names[j]);
            list[k].label = fit(k, nameIn(k, others));
        }
        i = end;
    }
    if (letters <= 0) return;

    // Rows the cut left alike are told apart by what tells their files
    // apart, cut so as to keep it: a demo by its name, a damaged file by
    // the file's name in its head.
    std::map<std::string, std::vector<size_t>> rows;
    for (size_t i = 0; i < n; ++i) rows[Lower(list[i].label.GetString())].push_back(i);
    for (const auto& [label, alike] : rows) {
        if (alike.size() < 2) continue;
        for (size_t i : alike) {
            const bool demo = !list[i].Damaged();
            std::vector<std::string> others;
            for (size_t j : alike)
                if (j != i) others.push_back(demo ? names[j] : files[j]);
            if (demo) {
                named[i] = true;
                list[i].label = fit(i, nameIn(i, others));
            } else {
                const int room = letters - int(fronts[i] + whys[i].size() + (named[i] ? names[i].size() + 3 : 0));
                heads[i] = heads[i].substr(0, fronts[i]) +
                           CutName(files[i], TellingLetters(files[i], others), std::max(room, 1));
                list[i].label = fit(i, names[i]);
            }
        }
    }
}
