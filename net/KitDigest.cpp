#include "net/KitDigest.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// What the battle reads of the kit, by lower-case path relative to the
// kit's root: every file of the data folder but the pictures of the menus
// (the world and scenario files, the formation lists, the terrain
// rectangle database) and every file of the battlefield folder but the
// pictures that are only shown (the altitude and zone maps, "Data Map ...",
// are pictures the rules read).
bool BattleReads(const std::string& rel) {
    const std::string dataDir = "data/";
    const std::string mapDir = "data/mapdata/";
    const std::string ext = fs::path(rel).extension().string();
    const bool picture = ext == ".giz" || ext == ".jpg" || ext == ".bmp";
    if (rel.rfind(mapDir, 0) == 0) return !picture || rel.compare(mapDir.size(), 9, "data map ") == 0;
    return rel.rfind(dataDir, 0) == 0 && !picture && ext != ".vlm";
}

// The sub-folder of `folder` whose name is `lower` in any case (the kit's
// names are matched as the game matches them); empty when none. A folder
// that is a symbolic link is taken as the folder it points at.
fs::path SubFolder(const fs::path& folder, const std::string& lower) {
    std::error_code ec;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec))
        if (Lower(d->path().filename().string()) == lower && d->is_directory(ec)) return d->path();
    return {};
}

// The files directly in `folder` that the battle reads, named `prefix` +
// their lower-case name: the same names wherever the kit stands, and
// whether its folders or files are links or not.
void CollectFiles(const fs::path& folder, const std::string& prefix,
                  std::vector<std::pair<std::string, fs::path>>& files) {
    if (folder.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
        if (!d->is_regular_file(ec)) continue;
        const std::string rel = prefix + Lower(d->path().filename().string());
        if (BattleReads(rel)) files.emplace_back(rel, d->path());
    }
}

struct Fnv {
    uint64_t h;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
    }
};

}  // namespace

void ComputeKitDigest(const CString& folder, uint8_t digest[kNetDigestBytes]) {
    static std::map<std::string, std::vector<uint8_t>> done;
    std::string root = folder.GetString();
    auto it = done.find(root);
    if (it == done.end()) {
        std::vector<std::pair<std::string, fs::path>> files;
        const fs::path data = SubFolder(root, "data");
        CollectFiles(data, "data/", files);
        if (!data.empty()) CollectFiles(SubFolder(data, "mapdata"), "data/mapdata/", files);
        std::sort(files.begin(), files.end());
        // Two independent 64-bit hashes side by side.
        Fnv a{0xCBF29CE484222325ull}, b{0x84222325CBF29CE4ull};
        std::vector<char> buffer(1 << 16);
        for (const auto& [rel, path] : files) {
            for (Fnv* f : {&a, &b}) f->Add(rel.c_str(), rel.size() + 1);
            std::ifstream in(path, std::ios::binary);
            while (in) {
                in.read(buffer.data(), std::streamsize(buffer.size()));
                size_t n = size_t(in.gcount());
                a.Add(buffer.data(), n);
                b.Add(buffer.data(), n);
                b.h = (b.h << 7) | (b.h >> 57);
            }
        }
        std::vector<uint8_t> bytes(kNetDigestBytes);
        for (int i = 0; i < 8; ++i) {
            bytes[size_t(i)] = uint8_t(a.h >> (8 * i));
            bytes[size_t(8 + i)] = uint8_t(b.h >> (8 * i));
        }
        it = done.emplace(root, bytes).first;
    }
    std::memcpy(digest, it->second.data(), kNetDigestBytes);
}
